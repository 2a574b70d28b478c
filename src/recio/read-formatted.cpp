// Format-directed input: the record cursor, the moves and the field reading
// on top of the shared format walk.
#include "recio/read-formatted.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "recio/format-walk.h"
#include "recio/number-text.h"
#include "recio/report.h"

namespace {

// Far past the end of any record: where T0 and runaway moves to the right
// end up. Small enough that adding one more width never overflows.
constexpr std::int64_t kFarColumn = std::int64_t{1} << 62;

// Where a run of moves puts the next field, as a function of the column p
// where it would start before them: min(hi, max(lo, p + shift)). Every move
// has this form and so has any sequence of them, so the passes of a group
// of moves, however many, are carried out at once by composing the passes.
// Columns lie in [0, kFarColumn]; the shift is held saturated just beyond
// that range, where it clamps the same way.
struct MoveFunction {
  std::int64_t shift{0};
  std::int64_t lo{0};
  std::int64_t hi{kFarColumn};
  bool moves{false};  // at least one move: the result is a pending move
};

std::int64_t applyMoves(const MoveFunction& f, std::int64_t p) {
  return std::min(f.hi, std::max(f.lo, p + f.shift));
}

// First f, then g.
MoveFunction thenMoves(const MoveFunction& f, const MoveFunction& g) {
  MoveFunction r;
  r.moves = f.moves || g.moves;
  const std::int64_t lo = f.lo + g.shift;
  const std::int64_t hi = f.hi + g.shift;
  if (hi <= g.lo || lo >= g.hi) {
    r.lo = r.hi = hi <= g.lo ? g.lo : g.hi;
    return r;
  }
  r.shift = std::clamp(f.shift + g.shift, -kFarColumn - 1, kFarColumn + 1);
  r.lo = std::max(lo, g.lo);
  r.hi = std::min(hi, g.hi);
  return r;
}

MoveFunction repeatedMoves(MoveFunction f, std::int64_t times) {
  MoveFunction all;
  for (; times > 0; times >>= 1) {
    if (times & 1) all = thenMoves(all, f);
    f = thenMoves(f, f);
  }
  return all;
}

MoveFunction moveOf(const Element& e) {
  MoveFunction f;
  const std::int64_t n = e.width;
  switch (e.edit) {
    case Edit::T:
      f.lo = f.hi = n == 0 ? kFarColumn : n - 1;
      break;
    case Edit::TL:
      f.shift = -n;
      break;
    case Edit::X:
    case Edit::TR:
      f.shift = n;
      break;
    default:
      return f;
  }
  f.moves = true;
  return f;
}

// One pass over the elements strictly between open and close, all of them
// moves, mode controls, colons or groups of those.
MoveFunction movesBetween(const PreparedFormat& format, std::size_t open, std::size_t close) {
  MoveFunction f;
  for (std::size_t i = open + 1; i < close; ++i) {
    const Element& e = format.elements[i];
    if (e.edit != Edit::Open) {
      f = thenMoves(f, moveOf(e));
      continue;
    }
    std::size_t end = i + 1;
    for (int depth = 1; depth > 0; ++end) {
      if (format.elements[end].edit == Edit::Open) ++depth;
      if (format.elements[end].edit == Edit::Close) --depth;
    }
    --end;
    f = thenMoves(f, repeatedMoves(movesBetween(format, i, end), e.repeat));
    i = end;
  }
  return f;
}

bool isBlank(int c) { return c == ' ' || c == '\t'; }
bool isExponentLetter(int c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

class FormattedRead final : public FormatSink {
 public:
  FormattedRead(InputConnection& unit, const PreparedFormat& format, bool endBranch,
                FormattedReadBuffers& buffers)
      : unit_(unit), format_(format), endBranch_(endBranch), buffers_(buffers) {}

  int run(std::span<const FormattedItem> items) {
    ReadPlace& place = buffers_.place;
    place = ReadPlace{};
    for (const FormattedItem& item : items) {
      place.firstColumn = 0;
      WalkStep step = nextField(format_, walk_, *this);
      // Faults raise; only the end of the file stops the walk.
      if (step.stop == WalkStop::Stopped) return -1;
      if (step.stop == WalkStop::NoField) fail(noFieldError(item));
      if (!readItem(*step.field, item)) return -1;
      if (buffers_.watcher) buffers_.watcher->fieldRead(place, *step.field, buffers_.record);
      ++place.item;
    }
    if (!finishWalk(format_, walk_, *this)) return -1;
    return skipRecord() ? 0 : -1;
  }

  bool literal(std::string_view) override { fail(6509); }
  bool slash() override { return skipRecord(); }
  bool revert() override { return skipRecord(); }
  void fault(int code) override { fail(code); }

  // TL and TR count from where the next field would start, pending moves
  // included: TR5,TL2 is a move of 3 to the right.
  bool move(const Element& e) override {
    std::int64_t from = movePending_ ? target_ : position_;
    std::int64_t n = e.width;
    switch (e.edit) {
      case Edit::T:
        // T0 names no column: the next field starts past the record's end.
        target_ = n == 0 ? kFarColumn : n - 1;
        break;
      case Edit::TL:
        target_ = std::max<std::int64_t>(0, from - n);
        break;
      default:  // TR, X
        target_ = std::min(kFarColumn, from + n);
        break;
    }
    movePending_ = true;
    return true;
  }

  bool repeatMoves(const PreparedFormat& format, std::size_t open, std::size_t close,
                   std::int32_t passes) override {
    MoveFunction f = repeatedMoves(movesBetween(format, open, close), passes);
    if (f.moves) {
      target_ = applyMoves(f, movePending_ ? target_ : position_);
      movePending_ = true;
    }
    return true;
  }

 private:
  [[noreturn]] void fail(int code) { raiseIoFailure(code, StatementKind::Read, unit_.name); }

  static int noFieldError(const FormattedItem& item) {
    if (std::holds_alternative<std::int32_t*>(item)) return 6207;
    if (std::holds_alternative<float*>(item)) return 6206;
    return 6205;
  }

  // The end of the file: the statement ends, or without the end branch the
  // run does.
  bool endOfFile() {
    if (!endBranch_) fail(6501);
    return false;
  }

  // Reads the current record from the unit when something first needs it.
  // The whole record is taken at once, so that moves to the left find its
  // characters again. The bytes the connection holds as data are taken a
  // run at a time, up to the LF.
  bool needRecord() {
    if (loaded_) return true;
    std::string& record = buffers_.record;
    record.clear();
    int c = nextByte(unit_);
    if (c == kEndOfFile) return endOfFile();
    ++unit_.records;
    buffers_.place.inRecord = true;
    while (c != '\n' && c != kEndOfFile) {
      record.push_back(static_cast<char>(c));
      const char* held = unit_.buffer.data() + unit_.position;
      std::size_t count = unit_.end - unit_.position;
      if (const void* lf = std::memchr(held, '\n', count))
        count = static_cast<std::size_t>(static_cast<const char*>(lf) - held);
      record.append(held, count);
      unit_.position += count;
      c = nextByte(unit_);
    }
    // A CR ends the data; the rest up to the LF belongs to no field.
    if (std::size_t cr = record.find('\r'); cr != std::string::npos) record.resize(cr);
    loaded_ = true;
    return true;
  }

  // The rest of the current record is skipped and a pending move dropped;
  // the next record starts at column 1.
  bool skipRecord() {
    if (!needRecord()) return false;
    loaded_ = false;
    buffers_.place.inRecord = false;
    ended_ = false;
    position_ = 0;
    movePending_ = false;
    return true;
  }

  bool startField() {
    if (!needRecord()) return false;
    if (movePending_) {
      position_ = std::min<std::int64_t>(target_, recordLength());
      movePending_ = false;
    }
    return true;
  }

  std::int64_t recordLength() const { return static_cast<std::int64_t>(buffers_.record.size()); }

  // The next character of the field, or -1 once the record has ended. After
  // a field has run into the end of its record, later fields of that record
  // find no characters.
  int takeChar() {
    if (ended_ || position_ >= recordLength()) {
      ended_ = true;
      position_ = recordLength();
      return -1;
    }
    return static_cast<unsigned char>(buffers_.record[static_cast<std::size_t>(position_++)]);
  }

  // Up to width characters of a numeric field, ended early by the record's
  // end or by a comma (consumed), with blanks removed, or read as zeros in
  // blank mode BZ except right after an exponent letter. Leading blanks
  // never count. In a Z field every blank is a 0.
  std::string_view takeNumeric(std::int64_t width, bool hexField) {
    buffers_.place.firstColumn = position_ + 1;
    buffers_.place.lastColumn = position_;
    if (ended_) return {};
    const char* from = buffers_.record.data() + position_;
    std::int64_t left = recordLength() - position_;
    std::size_t limit = static_cast<std::size_t>(std::min(width, left));
    std::size_t count = 0;
    std::size_t leading = 0;  // blanks before the first other character
    bool blanks = false;      // blanks after it
    for (; count < limit && from[count] != ','; ++count) {
      bool blank = isBlank(from[count]);
      if (blank && leading == count) ++leading;
      else blanks = blanks || blank;
    }
    buffers_.place.lastColumn = position_ + static_cast<std::int64_t>(count);
    if (count < limit) {
      position_ += static_cast<std::int64_t>(count) + 1;  // the comma is consumed
    } else {
      position_ += static_cast<std::int64_t>(count);
      if (width > left) ended_ = true;  // the field ran into the record's end
    }
    std::string_view characters(from, count);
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

  // The columns of a field of count characters from the current position,
  // as takeNumeric keeps them.
  void keepPlace(std::size_t count) {
    buffers_.place.firstColumn = position_ + 1;
    buffers_.place.lastColumn = position_ + static_cast<std::int64_t>(count);
  }

  // A numeric field in its plain form (see parsePlainReal), converted as its
  // characters are taken; false leaves the field untaken, for takeNumeric
  // and the full rules. In blank mode BZ a leading blank is a digit, so only
  // the full rules apply.
  template <typename Convert>
  bool takePlain(std::int64_t width, Convert convert) {
    if (ended_ || walk_.zeroBlanks) return false;
    const char* from = buffers_.record.data() + position_;
    std::int64_t left = recordLength() - position_;
    std::size_t count = static_cast<std::size_t>(std::min(width, left));
    if (convert(std::string_view(from, count))) {
      keepPlace(count);
      position_ += static_cast<std::int64_t>(count);
      if (width > left) ended_ = true;  // the field ran into the record's end
      return true;
    }
    // A comma, which no plain text holds, ends the field and is consumed
    // with it.
    const void* comma = std::memchr(from, ',', count);
    if (!comma) return false;
    count = static_cast<std::size_t>(static_cast<const char*>(comma) - from);
    if (!convert(std::string_view(from, count))) return false;
    keepPlace(count);
    position_ += static_cast<std::int64_t>(count) + 1;
    return true;
  }

  // An A field into bytes: with w at least the length, the first w - length
  // characters are passed over; a shorter field leaves blanks after it.
  void takeCharacters(const Element& field, std::span<char> bytes) {
    std::int64_t length = static_cast<std::int64_t>(bytes.size());
    std::int64_t width = field.widthGiven && field.width > 0 ? field.width : length;
    std::fill(bytes.begin(), bytes.end(), ' ');
    for (std::int64_t i = length; i < width; ++i)
      if (takeChar() < 0) return;
    for (std::int64_t i = 0; i < std::min(width, length); ++i) {
      int c = takeChar();
      if (c < 0) return;
      bytes[static_cast<std::size_t>(i)] = static_cast<char>(c);
    }
  }

  // A Z field into bytes, most significant digit pair first.
  void takeHex(const Element& field, std::span<unsigned char> bytes) {
    std::size_t digits = 2 * bytes.size();
    std::string_view text = takeNumeric(
        field.widthGiven && field.width > 0 ? field.width : static_cast<std::int64_t>(digits),
        true);
    if (text.size() > digits) text.remove_prefix(text.size() - digits);
    std::size_t missing = digits - text.size();  // leading "0" digits
    for (std::size_t i = 0; i < digits; ++i) {
      int value = i < missing ? 0 : hexDigit(text[i - missing]);
      if (value < 0) fail(6510);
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

  bool readItem(const Element& field, const FormattedItem& item) {
    bool bytesField = field.edit == Edit::A || field.edit == Edit::Z;
    if (auto* integer = std::get_if<std::int32_t*>(&item)) {
      if (field.edit != Edit::I && !bytesField) fail(6207);  // before the field is read
      if (!startField()) return false;
      if (bytesField) {
        takeBytes(field, **integer);
        return true;
      }
      if (takePlain(field.width,
                    [&](std::string_view plain) { return parsePlainInteger(plain, **integer); }))
        return true;
      std::string_view text = takeNumeric(field.width, false);
      if (int error = parseInteger(text, **integer)) fail(error);
      return true;
    }
    if (auto* real = std::get_if<float*>(&item)) {
      if (!startField()) return false;
      if (bytesField) {
        takeBytes(field, **real);
        return true;
      }
      bool realField = field.edit == Edit::F || field.edit == Edit::E ||
                       field.edit == Edit::D || field.edit == Edit::G;
      if (realField && takePlain(field.width, [&](std::string_view plain) {
            return parsePlainReal(plain, field.digits, walk_.scaleFactor, **real);
          }))
        return true;
      std::string_view text = takeNumeric(field.width, false);
      if (!realField) fail(6206);  // after the field's characters are taken
      if (int error = parseReal(text, field.digits, walk_.scaleFactor, **real))
        fail(error);
      return true;
    }
    std::span<char> characters = std::get<std::span<char>>(item);
    if (!bytesField) fail(6205);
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
  WalkState walk_{startWalk()};
  bool loaded_{false};      // the current record has been taken from the unit
  bool ended_{false};       // a field ran into the end of the current record
  std::int64_t position_{0};  // characters of the record before the next field
  bool movePending_{false};
  std::int64_t target_{0};  // where the pending move puts the next field
};

}  // namespace

int readFormatted(InputConnection& unit, const PreparedFormat& format,
                  std::span<const FormattedItem> items, bool endBranch,
                  FormattedReadBuffers& buffers) {
  FormattedRead read(unit, format, endBranch, buffers);
  return read.run(items);
}

int readFormatted(InputConnection& unit, const PreparedFormat& format,
                  std::span<const FormattedItem> items, bool endBranch) {
  FormattedReadBuffers buffers;
  return readFormatted(unit, format, items, endBranch, buffers);
}

const PreparedFormat& fixedFormatA80() {
  static const PreparedFormat format = prepareFormat("(A80)");
  return format;
}
