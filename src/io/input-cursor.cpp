// Taking records and fields from an input connection.
#include "io/input-cursor.h"

#include <cstddef>
#include <cstring>

int InputCursor::takeByte() {
  int c = nextByte(unit_);
  if (c == kEndOfFile) return c;
  if (recordStart_) ++unit_.records;
  if (c == '\r') {
    skipRecord(unit_);
    c = '\n';
  }
  recordStart_ = c == '\n';
  return c;
}

void InputCursor::passRecord() {
  skipRecord(unit_);
  recordStart_ = true;
}

bool InputCursor::needRecord() {
  if (taken_) return true;
  record_.clear();
  data_ = {};
  // Most records of a file lie whole in the bytes the connection holds: up
  // to their LF they are taken in one step, read where they lie, the data
  // up to a CR, and the record counted as takeByte counts it.
  if (recordStart_ && unit_.kind == InputKind::TextFile && unit_.position < unit_.end) {
    const char* held = unit_.buffer.data() + unit_.position;
    if (const void* lf = std::memchr(held, '\n', unit_.end - unit_.position)) {
      const auto line = static_cast<std::size_t>(static_cast<const char*>(lf) - held);
      const void* cr = std::memchr(held, '\r', line);
      const std::size_t length =
          cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - held) : line;
      data_ = {held, length};
      unit_.position += line + 1;
      ++unit_.records;
      taken_ = true;
      return true;
    }
  }
  int c = takeByte();
  if (c == kEndOfFile) return false;
  taken_ = true;
  // The bytes the connection already holds are taken a run at a time, up to
  // the CR or LF that ends the data; takeByte then passes that end.
  while (c != '\n' && c != kEndOfFile) {
    record_.push_back(static_cast<char>(c));
    const char* held = unit_.buffer.data() + unit_.position;
    std::size_t count = unit_.end - unit_.position;
    if (const void* lf = std::memchr(held, '\n', count))
      count = static_cast<std::size_t>(static_cast<const char*>(lf) - held);
    if (const void* cr = std::memchr(held, '\r', count))
      count = static_cast<std::size_t>(static_cast<const char*>(cr) - held);
    record_.append(held, count);
    unit_.position += count;
    c = takeByte();
  }
  data_ = record_;
  return true;
}

bool InputCursor::endRecord() {
  if (!needRecord()) return false;
  taken_ = false;
  ended_ = false;
  column_ = 0;
  searchedFrom_ = kNoComma;
  return true;
}
