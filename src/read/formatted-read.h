// One formatted read statement: the walk's steps and the field conversions
// over the input cursor, shared by the walked read and the planned read.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "arithmetic/bit-cast.h"
#include "format/column-moves.h"
#include "format/format-walk.h"
#include "format/format.h"
#include "io/input-connection.h"
#include "io/input-cursor.h"
#include "io/report.h"
#include "read/number-text.h"
#include "read/plain-word.h"
#include "read/planned-read.h"
#include "read/read-at-once.h"
#include "read/read-formatted.h"

// The statement lives for one read; the unit, the format and the buffers
// it serves outlive it.
class FormattedRead final : public FormatSink {
 public:
  FormattedRead(InputConnection& unit, const PreparedFormat& format, bool endBranch,
                FormattedReadBuffers& buffers)
      : unit_(unit),
        format_(format),
        endBranch_(endBranch),
        buffers_(buffers),
        cursor_(unit, buffers.record, buffers.place.inRecord) {}

  // A report has ended the read: the record it stood in is kept for
  // whoever shows it.
  void keepRecord() { cursor_.keepRecord(); }

  int run(std::span<const FormattedItem> items) {
    ReadPlace& place = buffers_.place;
    place.item = 0;
    place.firstColumn = place.lastColumn = 0;
    for (const FormattedItem& item : items) {
      place.firstColumn = 0;
      WalkStep step = nextField(format_, walk_, *this);
      // Faults raise; only the end of the file stops the walk.
      if (step.stop == WalkStop::Stopped) return -1;
      if (step.stop == WalkStop::NoField) fail(noFieldError(item));
      if (!readItem(*step.field, item)) return -1;
      watched(*step.field);
      ++place.item;
    }
    if (!finishWalk(format_, walk_, *this)) return -1;
    return skipRecord() ? 0 : -1;
  }

  // The planned read: the fields and moves in the order the walk would meet
  // them, through the same field step.
  int runPlanned(const ReadPlan& plan, std::span<const FormattedItem> items) {
    ReadPlace& place = buffers_.place;
    place.item = 0;
    place.firstColumn = place.lastColumn = 0;
    if (plan.withoutMoves) return runFieldsInOrder(plan, items);
    for (std::size_t i = 0; i < items.size(); ++i) {
      place.firstColumn = 0;
      const PlannedField& planned = plan.fields[i];
      for (std::uint32_t m = 0; m < planned.moveCount; ++m)
        move(plan.moves[planned.firstMove + m]);
      walk_.scaleFactor = planned.scaleFactor;
      if (!readItem(format_.elements[planned.element], items[i])) return -1;
      watched(format_.elements[planned.element]);
      ++place.item;
    }
    return skipRecord() ? 0 : -1;
  }

  // A plan without moves: every field starts where the one before ended,
  // all in the record the first one needs, so the record is needed once
  // and each field is only taken and converted.
  int runFieldsInOrder(const ReadPlan& plan, std::span<const FormattedItem> items) {
    ReadPlace& place = buffers_.place;
    if (!startField()) return -1;
    // Most records hold every field whole and no comma: the fields are then
    // cut from the record by their widths alone.
    std::string_view columns;
    if (cursor_.takeColumns(plan.columns, columns)) {
      const std::string_view record = cursor_.record();
      const std::int64_t start = cursor_.column() - plan.columns;
      // A record that did not lie whole in the unit's buffer is most often
      // read at once all the same.
      if (!plan.words.empty() && plan.words.size() == items.size() &&
          buffers_.watcher == nullptr && fieldsAtOnce(plan, columns, items)) {
        place.item = items.size();
        place.firstColumn = cursor_.column() - plan.words.back().width + 1;
        place.lastColumn = cursor_.column();
        return skipRecord() ? 0 : -1;
      }
      std::size_t at = 0;
      for (std::size_t i = 0; i < items.size(); ++i) {
        const PlannedField& planned = plan.fields[i];
        const Element& field = format_.elements[planned.element];
        const auto width = static_cast<std::size_t>(field.width);
        place.firstColumn = start + static_cast<std::int64_t>(at) + 1;
        place.lastColumn = start + static_cast<std::int64_t>(at + width);
        const std::string_view characters = columns.substr(at, width);
        if (planned.integer) {
          convertInteger(characters, **std::get_if<std::int32_t*>(&items[i]), record);
        } else {
          convertReal(field, planned.scaleFactor, characters, **std::get_if<float*>(&items[i]),
                      record);
        }
        watched(field);
        ++place.item;
        at += width;
      }
      return skipRecord() ? 0 : -1;
    }
    // A record of commas that did not lie whole in the unit's buffer is
    // most often cut and converted at once all the same.
    if (buffers_.watcher == nullptr && cursor_.column() == 0 &&
        commaFieldsAtOnce(plan, cursor_.record(), items, place.firstColumn, place.lastColumn)) {
      place.item = items.size();
      return skipRecord() ? 0 : -1;
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
      const PlannedField& planned = plan.fields[i];
      const Element& field = format_.elements[planned.element];
      std::string_view characters = takeNumericField(field.width);
      if (planned.integer) {
        convertInteger(characters, **std::get_if<std::int32_t*>(&items[i]));
      } else {
        convertReal(field, planned.scaleFactor, characters, **std::get_if<float*>(&items[i]));
      }
      watched(field);
      ++place.item;
    }
    return skipRecord() ? 0 : -1;
  }

  // The kinds read a whole window of columns: the record's are copied
  // into one.
  static bool fieldsAtOnce(const ReadPlan& plan, std::string_view columns,
                           std::span<const FormattedItem> items) {
    if (plan.kinds.empty()) return valuesAtOnce(columns.data(), 0, plan, items);
    char window[plainword::kKindColumns] = {};
    std::memcpy(window, columns.data(), columns.size());
    return valuesAtOnce(window, 0, plan, items);
  }

  bool literal(std::string_view) override { fail(IoError::LiteralOnInput); }
  bool slash() override { return skipRecord(); }
  bool revert() override { return skipRecord(); }
  void fault(IoError code) override { fail(code); }

  // TL and TR count from where the next field would start, pending moves
  // included: TR5,TL2 is a move of 3 to the right.
  bool move(const Element& e) override {
    moveBy(moveOf(e));
    return true;
  }

  bool repeatMoves(const PreparedFormat& format, std::size_t open, std::int32_t passes) override {
    moveBy(groupMoves(format, open, passes));
    return true;
  }

 private:
  static bool isBlank(int c) { return c == ' ' || c == '\t'; }
  static bool isExponentLetter(int c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

  static int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  }

  // A watcher, where one is set, is told of each field as it is read, by
  // the walk and by a plan alike.
  void watched(const Element& field) {
    if (buffers_.watcher) buffers_.watcher->fieldRead(buffers_.place, field, cursor_.record());
  }

  [[noreturn]] void fail(IoError code) { raiseIoFailure(code, StatementKind::Read, unit_.name); }

  static IoError noFieldError(const FormattedItem& item) {
    if (std::holds_alternative<std::int32_t*>(item)) return IoError::IntegerFieldExpected;
    if (std::holds_alternative<float*>(item)) return IoError::RealFieldExpected;
    return IoError::CharacterFieldExpected;
  }

  void moveBy(const MoveFunction& f) {
    if (!f.moves) return;
    target_ = applyMoves(f, movePending_ ? target_ : cursor_.column());
    movePending_ = true;
  }

  // The end of the file: the statement ends, or without the end branch the
  // run does.
  bool endOfFile() {
    if (!endBranch_) fail(IoError::EndOfFile);
    return false;
  }

  // The rest of the current record is skipped and a pending move dropped;
  // the next record starts at column 1.
  bool skipRecord() {
    if (!cursor_.endRecord()) return endOfFile();
    movePending_ = false;
    return true;
  }

  bool startField() {
    if (!cursor_.needRecord()) return endOfFile();
    if (movePending_) {
      cursor_.moveTo(target_);
      movePending_ = false;
    }
    return true;
  }

  // A numeric field: up to width characters, ended early by the record's
  // end or by a comma. Its columns are kept for the user.
  std::string_view takeNumericField(std::int64_t width) {
    ReadPlace& place = buffers_.place;
    place.firstColumn = cursor_.column() + 1;
    std::string_view text = cursor_.takeField(width, FieldEnd::Comma);
    place.lastColumn = place.firstColumn - 1 + static_cast<std::int64_t>(text.size());
    return text;
  }

  // The characters of a numeric field as the conversion sees them: blanks
  // removed, or read as zeros in blank mode BZ except right after an
  // exponent letter. Leading blanks never count. In a Z field every blank
  // is a 0.
  std::string_view numericText(std::string_view characters, bool hexField) {
    std::size_t leading = 0;  // blanks before the first other character
    bool blanks = false;      // blanks after it
    for (std::size_t i = 0; i < characters.size(); ++i) {
      bool blank = isBlank(characters[i]);
      if (blank && leading == i) ++leading;
      else blanks = blanks || blank;
    }
    if (!hexField) {
      characters.remove_prefix(leading);
      if (!blanks) return characters;  // the usual field: nothing to remove
    }
    std::string& text = buffers_.field;
    text.clear();
    int last = 0;
    for (char c : characters) {
      if (isBlank(c)) {
        if (hexField) {
          text.push_back('0');
          continue;
        }
        if (!walk_.zeroBlanks || isExponentLetter(last)) continue;
        c = '0';
      }
      last = c;
      text.push_back(c);
    }
    return text;
  }

  // An A field into bytes: with w at least the length, the first w - length
  // characters are passed over; a shorter field leaves blanks after it.
  void takeCharacters(const Element& field, std::span<char> bytes) {
    std::size_t length = bytes.size();
    std::int64_t width = field.widthGiven && field.width > 0 ? field.width
                                                             : static_cast<std::int64_t>(length);
    std::string_view text = cursor_.takeField(width, FieldEnd::Width);
    if (static_cast<std::size_t>(width) > length)
      text.remove_prefix(std::min(text.size(), static_cast<std::size_t>(width) - length));
    std::fill(std::copy(text.begin(), text.end(), bytes.begin()), bytes.end(), ' ');
  }

  // A Z field into bytes, most significant digit pair first.
  void takeHex(const Element& field, std::span<unsigned char> bytes) {
    std::size_t digits = 2 * bytes.size();
    std::string_view text = numericText(
        takeNumericField(field.widthGiven && field.width > 0
                             ? field.width
                             : static_cast<std::int64_t>(digits)),
        true);
    if (text.size() > digits) text.remove_prefix(text.size() - digits);
    std::size_t missing = digits - text.size();  // leading "0" digits
    for (std::size_t i = 0; i < digits; ++i) {
      int value = i < missing ? 0 : hexDigit(text[i - missing]);
      if (value < 0) fail(IoError::BadHexCharacter);
      unsigned char& byte = bytes[i / 2];
      byte = static_cast<unsigned char>(i % 2 == 0 ? value << 4 : byte | value);
    }
  }

  // A or Z for a numeric item: its four bytes in storage order for A, its
  // hexadecimal value for Z.
  template <typename Number>
  void takeBytes(const Element& field, Number& item) {
    std::uint32_t bits = 0;
    if (field.edit == Edit::A) {
      char bytes[4];
      takeCharacters(field, bytes);
      for (int i = 3; i >= 0; --i) bits = bits << 8 | static_cast<unsigned char>(bytes[i]);
    } else {
      unsigned char bytes[4];
      takeHex(field, bytes);
      for (unsigned char b : bytes) bits = bits << 8 | b;
    }
    item = bitCast<Number>(bits);
  }

  // In blank mode BZ a leading blank is a digit, so only the full rules
  // apply; otherwise a field in its plain form (see parsePlainReal) is
  // converted at once.
  bool plainAllowed() const { return !walk_.zeroBlanks; }

  // record, when given, is the record that holds the characters, cut by the
  // widths alone: a field of up to eight characters is then converted as
  // one word, read with its neighbours. A field taken by itself (ended by a
  // comma, or found by the walk) is converted character by character.
  bool plainInteger(std::string_view characters, std::string_view record, std::int32_t& value) {
    return record.empty() ? parsePlainInteger(characters, value)
                          : parsePlainInteger(characters, record, value);
  }

  bool plainReal(const Element& field, std::int32_t scaleFactor, std::string_view characters,
                 std::string_view record, float& value) {
    return record.empty() ? parsePlainReal(characters, field.digits, scaleFactor, value)
                          : parsePlainReal(characters, record, field.digits, scaleFactor, value);
  }

  void convertInteger(std::string_view characters, std::int32_t& value,
                      std::string_view record = {}) {
    if (plainAllowed() && plainInteger(characters, record, value)) return;
    IoError error = parseInteger(numericText(characters, false), value);
    if (error != IoError::None) fail(error);
  }

  void convertReal(const Element& field, std::int32_t scaleFactor, std::string_view characters,
                   float& value, std::string_view record = {}) {
    if (plainAllowed() && plainReal(field, scaleFactor, characters, record, value)) return;
    IoError error = parseReal(numericText(characters, false), field.digits, scaleFactor, value);
    if (error != IoError::None) fail(error);
  }

  bool readItem(const Element& field, const FormattedItem& item) {
    if (auto* integer = std::get_if<std::int32_t*>(&item)) {
      if (!isIntegerField(field.edit) && !isBytesField(field.edit))
        fail(IoError::IntegerFieldExpected);  // before the field is read
      if (!startField()) return false;
      if (isBytesField(field.edit)) {
        takeBytes(field, **integer);
        return true;
      }
      convertInteger(takeNumericField(field.width), **integer);
      return true;
    }
    if (auto* real = std::get_if<float*>(&item)) {
      if (!startField()) return false;
      if (isBytesField(field.edit)) {
        takeBytes(field, **real);
        return true;
      }
      std::string_view characters = takeNumericField(field.width);
      if (!isRealField(field.edit))
        fail(IoError::RealFieldExpected);  // after the field's characters are taken
      convertReal(field, walk_.scaleFactor, characters, **real);
      return true;
    }
    std::span<char> characters = std::get<std::span<char>>(item);
    if (!isBytesField(field.edit)) fail(IoError::CharacterFieldExpected);
    if (!startField()) return false;
    if (field.edit == Edit::A) {
      takeCharacters(field, characters);
    } else {
      takeHex(field, std::span<unsigned char>(
                         reinterpret_cast<unsigned char*>(characters.data()), characters.size()));
    }
    return true;
  }

  InputConnection& unit_;
  const PreparedFormat& format_;
  bool endBranch_;
  FormattedReadBuffers& buffers_;
  InputCursor cursor_;
  WalkState walk_{startWalk()};
  bool movePending_{false};
  std::int64_t target_{0};  // where the pending move puts the next field
};

// A report that ends the read leaves the record it stood in with the
// caller, for whoever shows it; a record read where it lies is copied only
// then.
template <typename Run>
inline int keepingRecord(FormattedRead& read, Run run) {
  try {
    return run();
  } catch (...) {
    read.keepRecord();
    throw;
  }
}
