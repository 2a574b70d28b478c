// Taking records and fields from an input connection.
#include "recio/input-cursor.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

// Takes records from the connection into record_ and cuts fields out of them. needRecord loads a
// record through takeByte, which counts it at its first byte and turns a CR, with the rest of its
// line, into a single LF. takeField and moveTo then work on column_ within that record until
// endRecord gives it up.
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
  int c = takeByte();
  if (c == kEndOfFile) return false;
  taken_ = true;
  // The bytes the connection already holds are taken a run at a time, up to
  // the CR or LF that ends the data; takeByte then passes that end.
  while (c != '\n' && c != kEndOfFile) {
    record_.push_back(static_cast<char>(c));
    const char* held = unit_.buffer.data() + unit_.position;
    std::size_t count = unit_.end - unit_.position;
    // The CR search covers only what precedes the LF: with "B\rC\nD" held, count drops to 3, then
    // to 1, and only "B" is appended.
    if (const void* lf = std::memchr(held, '\n', count))
      count = static_cast<std::size_t>(static_cast<const char*>(lf) - held);
    if (const void* cr = std::memchr(held, '\r', count))
      count = static_cast<std::size_t>(static_cast<const char*>(cr) - held);
    record_.append(held, count);
    unit_.position += count;
    c = takeByte();
  }
  // A last line that ends at the end of the file without an LF still counts as a record.
  return true;
}

bool InputCursor::endRecord() {
  if (!needRecord()) return false;
  taken_ = false;
  ended_ = false;
  column_ = 0;
  return true;
}

void InputCursor::moveTo(std::int64_t column) { column_ = std::min(column, recordLength()); }

// The result points into record_, so it holds only until the next record is loaded. In "12,345"
// with width 5 and FieldEnd::Comma, the first call gives "12" and leaves column_ at 3; the second
// gives "345" and sets ended_.
std::string_view InputCursor::takeField(std::int64_t width, FieldEnd end) {
  if (ended_) return {};
  const char* from = record_.data() + column_;
  const std::int64_t left = recordLength() - column_;
  std::size_t count = static_cast<std::size_t>(std::min(width, left));
  if (end == FieldEnd::Comma) {
    if (const void* comma = std::memchr(from, ',', count)) {
      count = static_cast<std::size_t>(static_cast<const char*>(comma) - from);
      column_ += static_cast<std::int64_t>(count) + 1;
      return {from, count};
    }
  }
  column_ += static_cast<std::int64_t>(count);
  if (width > left) ended_ = true;
  return {from, count};
}
