// Format-directed input: the walk's steps and the field conversions, over
// the input cursor.
#include "read/read-formatted.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "format/column-moves.h"
#include "format/format-walk.h"
#include "io/input-cursor.h"
#include "io/report.h"
#include "read/number-text.h"
#include "read/plain-word.h"

namespace {

bool isBlank(int c) { return c == ' ' || c == '\t'; }
bool isExponentLetter(int c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The fields of a plan with words from a record's columns, all converted
// into the items, or false with the items as they were; see valuesAtOnce
// below.
bool valuesAtOnce(const char* window, unsigned skip, const ReadPlan& plan,
                  std::span<const FormattedItem> items);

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
    item = std::bit_cast<Number>(bits);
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
int keepingRecord(FormattedRead& read, Run run) {
  try {
    return run();
  } catch (...) {
    read.keepRecord();
    throw;
  }
}

}  // namespace

int readFormatted(InputConnection& unit, const PreparedFormat& format,
                  std::span<const FormattedItem> items, bool endBranch,
                  FormattedReadBuffers& buffers) {
  FormattedRead read(unit, format, endBranch, buffers);
  return keepingRecord(read, [&] { return read.run(items); });
}

int readFormatted(InputConnection& unit, const PreparedFormat& format,
                  std::span<const FormattedItem> items, bool endBranch) {
  FormattedReadBuffers buffers;
  return readFormatted(unit, format, items, endBranch, buffers);
}

namespace {

// A record read at once keeps its values aside until every field has
// converted; plans of more fields take the planned read.
constexpr std::size_t kWordsAtOnce = 16;

// The words of a plan without moves whose fields each hold one to eight
// characters: a field is loaded with the bytes before it, or, near the
// start of the record, with those after it, always within the plan's
// columns, so that a record holding them holds every byte loaded.
void planWords(ReadPlan& plan) {
  plan.words.clear();
  if (!plainword::kAvailable || !plan.withoutMoves || plan.fields.empty() ||
      plan.fields.size() > kWordsAtOnce)
    return;
  std::int64_t at = 0;  // the field's first column, from 0
  for (const PlannedField& planned : plan.fields) {
    if (planned.width < 1 || planned.width > 8) break;
    const auto pad = static_cast<unsigned>(8 - planned.width);
    plainword::ColumnField column{};
    if (at >= pad) {
      column.load = static_cast<unsigned>(at - pad);
    } else if (at + 8 <= plan.columns) {
      column.load = static_cast<unsigned>(at);
      column.shift = 8 * pad;
    } else {
      break;
    }
    column.first = static_cast<unsigned>(at);
    column.width = static_cast<unsigned>(planned.width);
    column.below = plainword::lowBytes(pad);
    plan.words.push_back(column);
    at += planned.width;
  }
  if (plan.words.size() != plan.fields.size()) plan.words.clear();
}

// Where the kinds of a record's columns serve the plan's words: every
// column among the first kKindColumns, and each real field without a point
// divided by a power of ten that one float division serves. A point whose
// power it does not serve is left to the words (pointsAside).
void planKinds(ReadPlan& plan) {
  plan.kinds.clear();
  plan.layout = {};
  if (!plainword::kKindsAvailable || plan.words.empty() ||
      plan.columns > plainword::kKindColumns)
    return;
  plainword::ColumnLayout& layout = plan.layout;
  const auto bit = [](unsigned column) { return std::uint64_t{1} << column; };
  for (std::size_t i = 0; i < plan.words.size(); ++i) {
    const PlannedField& w = plan.fields[i];
    const unsigned first = plan.words[i].first, width = plan.words[i].width;
    plainword::KindsField f{};
    f.keep = ~plainword::lowBytes(8 - width);
    f.end = bit(width);
    f.columns = f.end - 1;
    f.first = static_cast<std::uint8_t>(first);
    f.word = static_cast<std::uint8_t>(plainword::kLeadRoom + first + width - 8);
    f.before = plainword::kBeforePoint.data() + (8 - width);
    f.integer = w.integer;
    layout.starts |= bit(first);
    if (w.integer) {
      layout.pointsAside |= f.columns << first;
    } else {
      layout.realLasts |= bit(first + width - 1);
      if (width == 8) layout.longStarts |= bit(first);
      // The decimals are those after the point, or d without one; kP
      // divides by 10^k more.
      for (unsigned place = 0; place <= width; ++place) {
        const std::int64_t decimals = place < width ? width - 1 - place : w.decimals;
        const std::int64_t power = decimals + w.scaleFactor;
        const bool served = power >= 0 && power <= plainword::kExactFloatPowers;
        if (place == width && !served) {
          plan.kinds.clear();
          plan.layout = {};
          return;
        }
        if (!served) layout.pointsAside |= bit(first + place);
        f.divisors[place] = plainword::kFloatPowersOfTen[served ? static_cast<std::size_t>(power) : 0];
      }
    }
    plan.kinds.push_back(f);
  }
  layout.columns = plan.columns == plainword::kKindColumns
                       ? ~std::uint64_t{0}
                       : bit(static_cast<unsigned>(plan.columns)) - 1;
  // A column whose 2^j columns before it are in its field: no field starts
  // at it or in the 2^j - 1 columns before it.
  std::uint64_t startsNear = layout.starts;
  for (unsigned j = 0; j < 3; ++j) {
    layout.sameField[j] = ~startsNear & layout.columns;
    startsNear |= startsNear << (1u << j);
  }
}

// The values of the fields of a record read at once, kept aside in
// integers and reals: each field's word found by itself, or false where a
// field needs more than a word.
bool valuesByWords(const char* record, const ReadPlan& plan, std::int32_t* integers,
                   float* reals) {
  const std::size_t count = plan.words.size();
  // The shapes of all fields come first, then their values: the
  // conversions of the fields do not wait for one another.
  plainword::Shape shapes[kWordsAtOnce];
  bool plain = true;
  for (std::size_t i = 0; i < count; ++i) {
    const plainword::ColumnField& f = plan.words[i];
    const std::uint64_t word = (plainword::load(record + f.load) << f.shift & ~f.below) |
                               (plainword::kBlanks & f.below);
    plain &= plainword::wordShape(word, shapes[i]);
  }
  if (!plain) return false;
  for (std::size_t i = 0; i < count; ++i) {
    const PlannedField& w = plan.fields[i];
    plain &= w.integer ? plainword::integerFromShape(shapes[i], integers[i])
                       : plainword::realFromShape(shapes[i], w.decimals, w.scaleFactor, reals[i]);
  }
  return plain;
}

// The items of a plan's fields, written through the bits of their values:
// a plan's items are of the kinds it was made for.
void storeItem(const FormattedItem& item, bool integer, std::uint32_t bits) {
  if (integer) {
    std::memcpy(*std::get_if<std::int32_t*>(&item), &bits, sizeof bits);
  } else {
    std::memcpy(*std::get_if<float*>(&item), &bits, sizeof bits);
  }
}

// The values of a plan's fields kept aside, into its items, once every
// field has converted.
void storeAside(const ReadPlan& plan, std::span<const FormattedItem> items,
                const std::int32_t* integers, const float* reals) {
  for (std::size_t i = 0; i < plan.fields.size(); ++i) {
    if (plan.fields[i].integer) {
      **std::get_if<std::int32_t*>(&items[i]) = integers[i];
    } else {
      **std::get_if<float*>(&items[i]) = reals[i];
    }
  }
}

// window holds the record skip bytes in, and kKindColumns bytes where the
// plan has kinds; the words read only the record's columns.
bool valuesAtOnce(const char* window, unsigned skip, const ReadPlan& plan,
                  std::span<const FormattedItem> items) {
  const std::size_t count = plan.words.size();
  if (!plan.kinds.empty()) {
    // One look at the kinds of all columns shows whether every field is
    // plain; the fields then convert straight into the items.
    plainword::ColumnKinds kinds;
    plainword::kindsOf(window, skip, kinds);
    const plainword::Kinds judged = plainword::judgeKinds(kinds, plan.layout);
    if (judged == plainword::Kinds::NotPlain) return false;
    if (judged == plainword::Kinds::Plain) {
      const plainword::KindsField* fields = plan.kinds.data();
      const FormattedItem* item = items.data();
      for (std::size_t i = 0; i < count; ++i)
        storeItem(item[i], fields[i].integer, plainword::fieldFromKinds(kinds, skip, fields[i]));
      return true;
    }
  }
  // Every field first, into values kept aside: a field that needs more than
  // a word leaves the items as they were.
  std::int32_t integers[kWordsAtOnce];
  float reals[kWordsAtOnce];
  if (!valuesByWords(window + skip, plan, integers, reals)) return false;
  storeAside(plan, items, integers, reals);
  return true;
}

// A plan without moves whose fields are each of 1 to kKindColumns
// characters: the stops of a record's first columns cut all of them.
void planCuts(ReadPlan& plan) {
  plan.cutAtOnce = false;
  if (!plainword::kKindsAvailable || !plan.withoutMoves || plan.fields.empty() ||
      plan.fields.size() > kWordsAtOnce)
    return;
  for (const PlannedField& f : plan.fields)
    if (f.width < 1 || f.width > static_cast<std::int32_t>(plainword::kKindColumns)) return;
  plan.cutAtOnce = true;
}

bool planFields(const PreparedFormat& format, std::span<const FormattedItem> items,
                ReadPlan& plan) {
  plan.fields.clear();
  plan.moves.clear();
  plan.withoutMoves = true;
  plan.columns = 0;
  std::int32_t scaleFactor = 0;
  std::uint32_t movesBefore = 0;  // moves since the last field
  std::size_t served = 0;
  for (std::size_t i = 0; i < format.elements.size(); ++i) {
    const Element& e = format.elements[i];
    if (isDataField(e.edit)) {
      // After the last item the walk stops at the next field.
      if (served == items.size()) return true;
      std::int32_t r = 0;
      for (; r < e.repeat && served < items.size(); ++r, ++served) {
        const FormattedItem& item = items[served];
        const bool fits = std::holds_alternative<std::int32_t*>(item) ? isIntegerField(e.edit)
                          : std::holds_alternative<float*>(item)    ? isRealField(e.edit)
                                                                    : false;
        if (!fits) return false;
        const auto first = static_cast<std::uint32_t>(plan.moves.size()) - movesBefore;
        plan.fields.push_back(
            {i, scaleFactor, first, movesBefore, isIntegerField(e.edit), e.width, e.digits});
        plan.withoutMoves = plan.withoutMoves && movesBefore == 0;
        plan.columns += e.width;
        movesBefore = 0;
      }
      // A field whose repeats outlast the items ends the walk at once; one
      // whose repeats the last item used up lets the walk go on to the
      // elements after it.
      if (r < e.repeat) return true;
      continue;
    }
    if (isMove(e.edit)) {
      plan.moves.push_back(e);
      ++movesBefore;
      continue;
    }
    switch (e.edit) {
      case Edit::Scale:
        scaleFactor = e.width;
        continue;
      // BN is the mode every read starts in; sign control and the no-advance
      // marks do nothing on input.
      case Edit::BN: case Edit::SS: case Edit::SP: case Edit::Dollar: case Edit::Backslash:
        continue;
      case Edit::Colon:
        if (served == items.size()) return true;
        continue;
      case Edit::End:
        // With every item served the walk ends here without reverting;
        // otherwise the format reverts or the item has no field.
        return served == items.size();
      default:
        return false;
    }
  }
  return false;
}

}  // namespace

bool planRead(const PreparedFormat& format, std::span<const FormattedItem> items, ReadPlan& plan) {
  plan.words.clear();
  plan.kinds.clear();
  plan.layout = {};
  plan.cutAtOnce = false;
  if (!planFields(format, items, plan)) return false;
  planWords(plan);
  planKinds(plan);
  planCuts(plan);
  return true;
}

namespace {

// Where the kKindColumns bytes whose kinds are found for a record that
// starts at the unit's position begin: at the record, or where they end the
// buffer when fewer follow it.
std::size_t kindsWindow(const InputConnection& unit) {
  return std::min(unit.position, unit.buffer.size() - plainword::kKindColumns);
}

// A record read at once, its values in the items, ends at lf: the unit is
// past it, and the place is the planned read's after its last field (no
// record is kept, as for any record read where it lay).
void takenAtOnce(InputConnection& unit, const char* lf, std::size_t count,
                 std::int64_t firstColumn, std::int64_t lastColumn,
                 FormattedReadBuffers& buffers) {
  unit.position = static_cast<std::size_t>(lf - unit.buffer.data()) + 1;
  ++unit.records;
  buffers.record.clear();
  ReadPlace& place = buffers.place;
  place.item = count;
  place.inRecord = false;
  place.firstColumn = firstColumn;
  place.lastColumn = lastColumn;
}

}  // namespace

bool readRecordAtOnce(InputConnection& unit, const ReadPlan& plan,
                      std::span<const FormattedItem> items, FormattedReadBuffers& buffers) {
  const std::size_t count = plan.words.size();
  const auto columns = static_cast<std::size_t>(plan.columns);
  if (count == 0 || count != items.size() || buffers.watcher != nullptr ||
      unit.kind != InputKind::TextFile || unit.position >= unit.end ||
      unit.end - unit.position < columns)
    return false;
  const char* record = unit.buffer.data() + unit.position;
  // The fields hold no CR or LF once they are plain, so the record's LF
  // stands after them; most records end in CR LF right there.
  const char* after = record + columns;
  const std::size_t left = unit.end - unit.position - columns;
  const char* lf = left >= 2 && after[0] == '\r' && after[1] == '\n'
                       ? after + 1
                       : static_cast<const char*>(std::memchr(after, '\n', left));
  if (lf == nullptr) return false;
  const std::size_t window = kindsWindow(unit);
  if (!valuesAtOnce(unit.buffer.data() + window, static_cast<unsigned>(unit.position - window),
                    plan, items))
    return false;
  takenAtOnce(unit, lf, count,
              plan.columns - static_cast<std::int64_t>(plan.words[count - 1].width) + 1,
              plan.columns, buffers);
  return true;
}

namespace {

// readCommaRecordAtOnce once the record is known to lie in the unit's
// buffer from its first byte. Kept out of line, so that the records of
// fixed columns it is not for pay only for the look for a comma.
[[gnu::noinline]] bool commaRecordAtOnce(InputConnection& unit, const ReadPlan& plan,
                                         std::span<const FormattedItem> items,
                                         FormattedReadBuffers& buffers) {
  const std::size_t count = plan.fields.size();
  const char* record = unit.buffer.data() + unit.position;
  // The columns known are those of the window that hold bytes delivered.
  const std::size_t window = kindsWindow(unit);
  const auto skip = static_cast<unsigned>(unit.position - window);
  plainword::ColumnStops stops;
  plainword::stopsOf(unit.buffer.data() + window, skip, stops);
  const auto known = static_cast<unsigned>(
      std::min<std::size_t>(plainword::kKindColumns - skip, unit.end - unit.position));
  const std::uint64_t inKnown =
      known == plainword::kKindColumns ? ~std::uint64_t{0} : (std::uint64_t{1} << known) - 1;
  // A record without a comma in its first columns is left to the reads
  // by widths: the shortcut above, or the planned read's columns.
  if ((stops.commas & inKnown) == 0) return false;
  const std::uint64_t ends = stops.ends & inKnown;
  const std::uint64_t cuts = (stops.commas & inKnown) | ends;
  // Every field is cut first, as takeField cuts it; a cut beyond the known
  // columns leaves the record to the planned read. Their values follow.
  unsigned firsts[kWordsAtOnce], lengths[kWordsAtOnce];
  unsigned column = 0;  // characters of the record before the next field
  // Most such records end every field at a comma before its width, and the
  // last at a comma or at the end of the data: the fields are then the
  // columns between the first cuts.
  std::uint64_t rest = cuts;
  bool byCuts = true;
  for (std::size_t i = 0; i < count && byCuts; ++i) {
    byCuts = rest != 0;
    const auto stop = static_cast<unsigned>(std::countr_zero(rest));
    rest &= rest - 1;
    firsts[i] = column;
    lengths[i] = stop - column;
    byCuts &= lengths[i] < static_cast<unsigned>(plan.fields[i].width);
    column = stop + 1;
  }
  if (byCuts) {
    // An end before the last cut would leave the later fields without
    // characters; one at the last cut ends the data there.
    const unsigned lastCut = column - 1;
    byCuts = (ends & ((std::uint64_t{1} << lastCut) - 1)) == 0;
    if ((ends >> lastCut & 1) != 0) column = lastCut;
  }
  if (!byCuts) {
    column = 0;
    bool ended = false;  // a field ran into the end of the record's data
    for (std::size_t i = 0; i < count; ++i) {
      const auto width = static_cast<unsigned>(plan.fields[i].width);
      firsts[i] = column;
      lengths[i] = 0;
      if (ended) continue;
      if (column >= known) return false;
      const auto stop = static_cast<unsigned>(std::countr_zero(cuts >> column));
      if (stop < width) {
        // A comma is consumed with the field; the CR or LF that ends the
        // data ends the record for the later fields too.
        lengths[i] = stop;
        ended = (ends >> (column + stop) & 1) != 0;
        column += ended ? stop : stop + 1;
      } else {
        if (column + width > known) return false;
        lengths[i] = width;
        column += width;
      }
    }
  }
  // Each field without its leading blanks, as its word with blanks before
  // it converts: a field without characters is all blanks.
  plainword::ColumnKinds kinds;
  plainword::kindsOf(unit.buffer.data() + window, skip, kinds);
  std::int32_t integers[kWordsAtOnce];
  float reals[kWordsAtOnce];
  bool plain = true;
  for (std::size_t i = 0; i < count; ++i) {
    const PlannedField& f = plan.fields[i];
    const unsigned length = lengths[i];
    const unsigned lead =
        std::min(length, static_cast<unsigned>(std::countr_one(kinds.blanks >> (firsts[i] & 63))));
    const unsigned first = firsts[i] + lead, n = length - lead;
    if (n > 8) return false;
    plain &= f.integer ? plainword::integerFromKinds(kinds, skip, first, n, integers[i])
                       : plainword::realFromKinds(kinds, skip, first, n, f.decimals,
                                                  f.scaleFactor, reals[i]);
  }
  if (!plain) return false;
  // The record ends at the LF where its data ended, or at the first after
  // the fields.
  const auto* lf = static_cast<const char*>(
      std::memchr(record + column, '\n', unit.end - unit.position - column));
  if (lf == nullptr) return false;
  storeAside(plan, items, integers, reals);
  takenAtOnce(unit, lf, count, static_cast<std::int64_t>(firsts[count - 1]) + 1,
              static_cast<std::int64_t>(firsts[count - 1] + lengths[count - 1]), buffers);
  return true;
}

}  // namespace

bool readCommaRecordAtOnce(InputConnection& unit, const ReadPlan& plan,
                           std::span<const FormattedItem> items, FormattedReadBuffers& buffers) {
  if (!plan.cutAtOnce || plan.fields.size() != items.size() || buffers.watcher != nullptr ||
      unit.kind != InputKind::TextFile || unit.position >= unit.end)
    return false;
  // Records of commas hold one among their first sixteen columns, records
  // of fixed columns wider than a word none: these go to the planned read
  // at once.
  if (unit.position + 16 <= unit.buffer.size() &&
      !plainword::commaInSixteen(unit.buffer.data() + unit.position))
    return false;
  return commaRecordAtOnce(unit, plan, items, buffers);
}

int readFormatted(InputConnection& unit, const PreparedFormat& format, const ReadPlan& plan,
                  std::span<const FormattedItem> items, bool endBranch,
                  FormattedReadBuffers& buffers) {
  if (!plan.words.empty() && readRecordAtOnce(unit, plan, items, buffers)) return 0;
  if (plan.cutAtOnce && readCommaRecordAtOnce(unit, plan, items, buffers)) return 0;
  FormattedRead read(unit, format, endBranch, buffers);
  return keepingRecord(read, [&] { return read.runPlanned(plan, items); });
}

const PreparedFormat& fixedFormatA80() {
  static const PreparedFormat format = prepareFormat("(A80)");
  return format;
}
