// The input cursor: how every reader takes the records of a unit, byte by
// byte or a record at a time, and the fields of a record by their width.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "io/input-connection.h"

// Where a field may end before its width: A fields hold commas as ordinary
// characters, numeric fields end at one.
enum class FieldEnd { Width, Comma };

// The rules that hold for every reader live here and nowhere else: a record
// is counted on the unit when its first byte is taken, and a CR ends its
// data (what follows it up to the LF belongs to nothing). A statement starts
// on a record boundary, so each reader makes a cursor of its own.
class InputCursor {
 public:
  // record is the caller's storage for a record that does not lie whole in
  // the unit's buffer, so that a caller that reads record after record
  // allocates nothing once it fits; a caller that shows the record after a
  // report has ended the read calls keepRecord then. taken tells the
  // caller, also after a report, whether a record has been begun and not
  // yet ended.
  InputCursor(InputConnection& unit, std::string& record, bool& taken)
      : unit_(unit), record_(record), taken_(taken) {
    taken_ = false;
  }
  // The record read where it lies, copied into the caller's storage.
  void keepRecord() {
    if (!data_.empty() && data_.data() != record_.data()) record_.assign(data_);
  }
  // For reading byte by byte only, which keeps no record for anyone.
  explicit InputCursor(InputConnection& unit) : InputCursor(unit, ownRecord_, ownTaken_) {}
  InputCursor(const InputCursor&) = delete;
  InputCursor& operator=(const InputCursor&) = delete;

  // Byte by byte, across records. The next byte of the current record's
  // data, or '\n' where its data ends (a CR has then taken the rest of the
  // record with it), or kEndOfFile.
  int takeByte();

  // The statement passes the rest of the current record without reading it.
  void passRecord();

  // A record at a time. Takes the current record whole when something first
  // needs it, so that moves to the left find its characters again; false
  // at the end of the file.
  bool needRecord();

  // The rest of the current record is skipped; the next record starts at
  // column 1. False at the end of the file.
  bool endRecord();

  // Characters of the record before the next field.
  std::int64_t column() const { return column_; }
  std::int64_t recordLength() const { return static_cast<std::int64_t>(data_.size()); }
  // The next field starts column characters into the record, or at its end.
  void moveTo(std::int64_t column) { column_ = std::min(column, recordLength()); }

  // The one way a field is taken: up to width characters from the current
  // column, fewer where the record ends, and with FieldEnd::Comma fewer
  // where a comma stands, which is consumed with the field. A field that
  // runs into the end of its record ends the record for the later fields
  // too: they find no characters, wherever a move puts them.
  std::string_view takeField(std::int64_t width, FieldEnd end) {
    if (ended_) return {};
    const char* from = data_.data() + column_;
    const std::int64_t left = recordLength() - column_;
    const std::size_t count = static_cast<std::size_t>(std::min(width, left));
    if (end == FieldEnd::Comma) {
      const std::int64_t comma = commaAtOrAfter(column_);
      if (comma - column_ < static_cast<std::int64_t>(count)) {
        const auto before = static_cast<std::size_t>(comma - column_);
        column_ = comma + 1;
        return {from, before};
      }
    }
    column_ += static_cast<std::int64_t>(count);
    if (width > left) ended_ = true;
    return {from, count};
  }

  // Fields that follow one another with no move between them, taken at
  // once: when the record holds columns more characters from the current
  // column and none of them is a comma, they are the characters that
  // takeField would give those fields one by one. Takes them and returns
  // true, or takes nothing and returns false.
  bool takeColumns(std::int64_t columns, std::string_view& taken) {
    if (ended_ || columns < 0 || columns > recordLength() - column_ ||
        commaAtOrAfter(column_) - column_ < columns)
      return false;
    taken = {data_.data() + column_, static_cast<std::size_t>(columns)};
    column_ += columns;
    return true;
  }

  // The data of the current record, once it has been needed: the caller's
  // copy, or the same characters where they lie in the unit's buffer.
  std::string_view record() const { return data_; }

 private:
  // The column of the first comma at or after column, or kNoComma when
  // none follows. Most records hold no comma at all: one search of the
  // record then serves all its fields.
  std::int64_t commaAtOrAfter(std::int64_t column) {
    if (column < searchedFrom_ || comma_ < column) {
      const void* at = std::memchr(data_.data() + column, ',',
                                   static_cast<std::size_t>(recordLength() - column));
      comma_ = at ? static_cast<const char*>(at) - data_.data() : kNoComma;
      searchedFrom_ = column;
    }
    return comma_;
  }

  static constexpr std::int64_t kNoComma = std::int64_t{1} << 62;

  std::string ownRecord_;
  bool ownTaken_{false};
  InputConnection& unit_;
  std::string& record_;
  bool recordStart_{true};  // the next byte begins a record
  bool& taken_;             // the current record is begun in record_
  // The characters the fields are taken from: those of record_, or read
  // where they were delivered when the record lay whole in the unit's
  // buffer.
  // The buffer is not refilled before the record ends, and a field is
  // converted faster from bytes the program has not just written.
  std::string_view data_;
  bool ended_{false};       // a field ran into the end of the current record
  std::int64_t column_{0};
  // comma_ is the first comma at or after searchedFrom_ in the current
  // record; a new record has not been searched.
  std::int64_t searchedFrom_{kNoComma};
  std::int64_t comma_{kNoComma};
};
