// The plausibility checks of the fields, the hours, the values and the
// heights.
#include "check/quality.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "check/causes.h"
#include "write/shortest-real.h"

namespace {

// Slot indices (from 0) of the temperatures with their index in
// PlausibleRanges::T, and of the winds with theirs in PlausibleRanges::U.
struct SlotRange {
  int slot;
  int range;
};
// The pairs are needed because slots and ranges are numbered differently: {6, 0} judges slot 6,
// T0, by T[0]. Their order is also the order in which checkValues goes through the slots and names
// temperatures in a message.
constexpr SlotRange kTemperatures[] = {{0, 1}, {2, 2}, {5, 3}, {6, 0}};
constexpr SlotRange kWinds[] = {{1, 0}, {4, 1}};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

std::string real(float value) { return shortestReal(value); }

// Both ends belong to the range, and a NaN lies in none.
bool within(double value, const PlausibleRange& range) {
  return value >= range.low && value <= range.high;
}

// The codes data loggers and spreadsheets write for a missing value: all
// nines in the integer part (-999, 9999.0, -99999.9), or -99.9 and -99.99.
bool isMissingCode(float value) {
  // The sign is dropped, so 999 counts as a missing value just as -999 does.
  const double magnitude = std::fabs(static_cast<double>(value));
  // Cutting the fraction lets one code stand for its variants: 999.9 and 999.0 both become 999.
  const double whole = std::floor(magnitude);
  for (double code : {999.0, 9999.0, 99999.0, 999999.0, 9999999.0})
    if (whole == code) return true;
  // The tolerance is needed because a float cannot hold 99.9 exactly; it holds about 99.9000015.
  return std::fabs(magnitude - 99.9) < 1e-4 || std::fabs(magnitude - 99.99) < 1e-4;
}

}  // namespace

bool PlausibleRanges::set(std::string_view setting, std::string& problem) {
  const std::size_t equals = setting.find('=');
  // The colon is sought from the equals sign on, so one inside the name is not taken for the
  // separator.
  const std::size_t colon = setting.find(':', equals == std::string_view::npos ? 0 : equals);
  if (equals == std::string_view::npos || colon == std::string_view::npos) {
    problem = "a range is NAME=LOW:HIGH, not '" + std::string(setting) + "'";
    return false;
  }
  const std::string name(setting.substr(0, equals));
  PlausibleRange* range = nullptr;
  if (name.size() == 2 && name[1] >= '0' && name[1] <= '3' && (name[0] == 'T' || name[0] == 'Z'))
    range = &(name[0] == 'T' ? T : Z)[static_cast<std::size_t>(name[1] - '0')];
  else if (name == "U1" || name == "U2")
    range = &U[static_cast<std::size_t>(name[1] - '1')];
  if (!range) {
    problem = "no range is named '" + name + "' (T0 to T3, U1, U2, Z0 to Z3)";
    return false;
  }
  // strtod stops at the first character it cannot use, so the end must be the end of the text:
  // "280K" is refused, as are an empty text, infinity and NaN.
  auto parse = [](const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0' && std::isfinite(value);
  };
  // The numbers go into a range of their own first, so a setting that is refused leaves the old
  // range as it was.
  PlausibleRange parsed;
  // In "T1=230:330" the equals sign is at 2 and the colon at 6, so LOW is the 6 - 2 - 1 = 3
  // characters from 3 on and HIGH begins at 7. LOW equal to HIGH is accepted.
  if (!parse(std::string(setting.substr(equals + 1, colon - equals - 1)), parsed.low) ||
      !parse(std::string(setting.substr(colon + 1)), parsed.high) || parsed.low > parsed.high) {
    problem = "the range of " + name + " needs two numbers LOW:HIGH with LOW at most HIGH, not '" +
              std::string(setting.substr(equals + 1)) + "'";
    return false;
  }
  *range = parsed;
  return true;
}

// Names an item of the hour's input list for a message. Items 0 and 1 are the day and the hour and
// item n after them is V(n - 1), so item 4 may give "V(3) (T1, T0)" when both slots name column 3.
std::string itemQuantity(std::size_t item, const ControlData& control) {
  if (item == 0) return "IDAY";
  if (item == 1) return "IHOUR";
  const auto position = static_cast<std::int32_t>(item - 1);
  std::string quantities;
  for (int k = 0; k < 7; ++k)
    if (control.ICOL[static_cast<std::size_t>(k)] == position)
      quantities += (quantities.empty() ? "" : ", ") + std::string(kSlotNames[k]);
  return "V(" + std::to_string(position) + ") (" +
         (quantities.empty() ? std::string("named by no slot") : quantities) + ")";
}

// Finds where the first count values of a free-form read stand, with lines and columns counted
// from 1. The result is shorter than count when the text ends or a slash comes first, so callers
// have to check its size.
std::vector<ValuePlace> freeFormPlaces(std::string_view text, std::int64_t firstLine,
                                       std::size_t count) {
  std::vector<ValuePlace> places;
  std::int64_t line = 1;
  std::size_t start = 0;
  while (line < firstLine && start < text.size()) {
    std::size_t lf = text.find('\n', start);
    if (lf == std::string_view::npos) return places;
    start = lf + 1;
    ++line;
  }
  // Each read of the values begins on a new line and ends with the line of
  // its last value; separators are blanks, tabs and commas.
  while (places.size() < count && start < text.size()) {
    std::size_t lf = text.find('\n', start);
    std::string_view row =
        text.substr(start, lf == std::string_view::npos ? text.npos : lf - start);
    // A carriage return ends the row, so that files with CR LF line ends do not get it as part of
    // the last value.
    if (std::size_t cr = row.find('\r'); cr != std::string_view::npos) row = row.substr(0, cr);
    std::size_t i = 0;
    while (i < row.size() && places.size() < count) {
      if (isBlank(row[i]) || row[i] == ',') {
        ++i;
        continue;
      }
      // A slash ends a list-directed read, so what follows it is no value and gets no place.
      if (row[i] == '/') return places;
      const std::size_t begin = i;
      while (i < row.size() && !isBlank(row[i]) && row[i] != ',') ++i;
      std::string_view token = row.substr(begin, i - begin);
      std::size_t times = 1;
      // A repeat count such as 3*0.5 stands for three values, all given the column of the one
      // token. A count that is not a positive number is taken as 1.
      if (std::size_t star = token.find('*'); star != std::string_view::npos && star > 0)
        times = static_cast<std::size_t>(
            std::max(1L, std::atol(std::string(token.substr(0, star)).c_str())));
      // The bound on the number of places also keeps a huge repeat count from filling memory.
      for (std::size_t n = 0; n < times && places.size() < count; ++n)
        places.push_back({line, static_cast<std::int64_t>(begin) + 1});
    }
    if (lf == std::string_view::npos) break;
    start = lf + 1;
    ++line;
  }
  return places;
}

void checkHeights(const ControlData& control, const PlausibleRanges& ranges,
                  std::string_view controlText, std::string_view controlFile, Findings& out) {
  const float Z[4] = {control.Z0, control.Z1, control.Z2, control.Z3};
  // The text serves just to find where Z0 to Z3 stand, as the first four values of the control
  // file; the values judged are those in control.
  const std::vector<ValuePlace> places = freeFormPlaces(controlText, 1, 4);
  auto add = [&](int k, std::string message) {
    // A height without a place in the text is still told, with an empty ValuePlace.
    ValuePlace at = k < static_cast<int>(places.size()) ? places[static_cast<std::size_t>(k)]
                                                        : ValuePlace{};
    out.add(controlFile, {FindingKind::Height, at.line, at.column, std::move(message)});
  };
  for (int k = 0; k < 4; ++k) {
    const PlausibleRange& range = ranges.Z[static_cast<std::size_t>(k)];
    const std::string name = "Z" + std::to_string(k);
    if (!within(Z[k], range))
      add(k, name + " = " + real(Z[k]) + " m lies outside " + number(range.low) + " to " +
                 number(range.high) + " m" +
                 (k == 0 ? ", the range of a roughness length" : ""));
    // Written as !(a > b) so that equal heights and NaN are told too. This is apart from the range
    // check, so one height may get both findings.
    if (k > 0 && !(Z[k] > Z[k - 1]))
      add(k, name + " = " + real(Z[k]) + " m is not above Z" + std::to_string(k - 1) + " = " +
                 real(Z[k - 1]) + " m; the heights go Z0 < Z1 < Z2 < Z3");
  }
}

// For each hour the calls go startRead, fieldRead for each field as it is read, then hourRead;
// readFailed takes the place of the rest when a read stops, and finish comes at the end. All
// arguments but the file name are kept as references and must outlive this object.
TowerQuality::TowerQuality(const ControlData& control, const PlausibleRanges& ranges,
                           const InputConnection& unit4, std::string towerFile, Findings& out)
    : control_(control), ranges_(ranges), unit4_(unit4), file_(std::move(towerFile)), out_(out) {}

void TowerQuality::add(FindingKind kind, std::int64_t line, std::int64_t column,
                       std::string message) {
  out_.add(file_, {kind, line, column, std::move(message)});
}

void TowerQuality::add(Finding finding) { out_.add(file_, std::move(finding)); }

// The day and the hour matter in any case, a value just when a slot names it: slot value 3 is
// V(3), which is item 4. Fields the computation does not use are not warned about.
bool TowerQuality::matters(std::size_t item) const {
  if (item < 2) return true;
  for (std::int32_t slot : control_.ICOL)
    if (static_cast<std::size_t>(slot) + 1 == item) return true;
  return false;
}

void TowerQuality::startRead() {
  // Nine items: the day, the hour and V(1) to V(7).
  places_.assign(9, FieldSeen{});
  hourEmpty_ = hourComment_ = hourShifted_ = false;
  radixItems_ = 0;
  // Starts the hour as not judged; checkValues sets that once its values can be used. What links
  // one hour to the next, such as havePrevious_ and yearBase_, is left as it is.
  hour_ = HourSeen{};
}

void TowerQuality::startRecord(std::string_view record, std::int64_t line) {
  recordLine_ = line;
  // The text is copied because endRecord looks at it later, when the next record has come or the
  // data has ended.
  recordText_.assign(record);
  shortTold_ = false;
  furthestColumn_ = 0;
  recordCause_ = Cause::None;
  recordCommas_ = record.find(',') != std::string_view::npos;
  recordEmpty_ = record.find_first_not_of(" \t") == std::string_view::npos;
  // Tabs separate comma-separated values as blanks do; only in fixed
  // columns do they shift the fields after them.
  tabColumn_ = recordCommas_ ? 0 : tabColumn(record);
  // The causes are tried from the plainest on, and the first that fits is the one told: blanks,
  // then a comment line, then a decimal comma. Each makes the later checks of the record's fields
  // pointless.
  if (recordEmpty_) {
    add(FindingKind::EmptyRecord, line, 0,
        record.empty() ? "empty record: it is read as day 0 hour 0 with every value 0"
                       : "record of blanks only: it is read as day 0 hour 0 with every "
                         "value 0");
    return;
  }
  // The column counts from 1 and 0 means no comment mark, hence the - 1 when the character is
  // fetched.
  if (const std::int64_t mark = commentColumn(record)) {
    add(FindingKind::Comment, line, mark,
        "the record begins with \"" + std::string(1, record[static_cast<std::size_t>(mark - 1)]) +
            "\" and looks like a comment line; the program reads it as data");
    recordCause_ = Cause::Comment;
    return;
  }
  if (const NumberText number = decimalComma(record); number.column > 0) {
    add(FindingKind::DecimalComma, line, number.column,
        std::string(number.text) +
            " looks like a decimal comma: the program ends a number at a comma, so this "
            "record's values are not the ones written");
    recordCause_ = Cause::Shifted;
  }
}

// Judges the length of the record just left, which is possible only once no more fields will be
// read from it. A record with a cause already told is passed over, as is one without a field read.
void TowerQuality::endRecord() {
  if (recordLine_ == 0 || recordEmpty_ || recordCause_ != Cause::None || furthestColumn_ <= 0)
    return;
  // Blanks and tabs at the end do not count towards the length.
  const std::size_t end = recordText_.find_last_not_of(" \t");
  const auto length = static_cast<std::int64_t>(end == std::string::npos ? 0 : end + 1);
  // With a limit of 1.5 and a format that reads 40 columns, a record of 60 characters passes and
  // one of 61 is long.
  if (static_cast<double>(length) <=
      ranges_.limits.longRecord * static_cast<double>(furthestColumn_))
    return;
  // Long records are counted and just the first is kept, since a wrong format line makes every
  // record long; finish tells them in one finding.
  if (longRecords_++ == 0) firstLong_ = {recordLine_, furthestColumn_, length};
}

void TowerQuality::finish() {
  // The last record has no next one to end it, so it is ended here. Setting recordLine_ to 0
  // afterwards keeps a second call from counting it again.
  endRecord();
  recordLine_ = 0;
  if (longRecords_ == 0) return;
  // The finding points at the first column that is not read: after 40 columns read, at column 41.
  add(FindingKind::LongRecord, firstLong_.line, firstLong_.read + 1,
      "the record holds " + std::to_string(firstLong_.length) +
          " characters where the format reads " + std::to_string(firstLong_.read) +
          (longRecords_ > 1 ? ", as do " + std::to_string(longRecords_ - 1) +
                                  (longRecords_ == 2 ? " more record" : " more records")
                            : std::string()) +
          ": the format line may not describe the columns of the data");
  longRecords_ = 0;
}

void TowerQuality::tellTab(std::int64_t line) {
  add(FindingKind::Tab, line, tabColumn_,
      "a tab at column " + std::to_string(tabColumn_) +
          ": the columns after it are not where the format expects them");
  // Cleared so that a record's tab is told once; the cause set next stops the checks of its
  // remaining fields.
  tabColumn_ = 0;
  recordCause_ = Cause::Shifted;
}

void TowerQuality::readFailed(std::string_view record, std::int64_t line,
                              std::int64_t lastColumn) {
  // The read may fail in a record before fieldRead has seen any of its fields, so the record is
  // started here to have its own causes told.
  if (line != recordLine_) {
    endRecord();
    startRecord(record, line);
  }
  // A lastColumn of 0 lets a tab anywhere in the record be told; otherwise it must stand at or
  // before that column to have touched what was read.
  if (recordCause_ == Cause::None && tabColumn_ > 0 &&
      (lastColumn == 0 || tabColumn_ <= lastColumn))
    tellTab(line);
  tabColumn_ = 0;
  // A record the read did not finish has no length to judge.
  furthestColumn_ = 0;
}

void TowerQuality::fieldRead(const ReadPlace& place, const Element& field,
                             std::string_view record) {
  if (place.firstColumn == 0 || place.item >= places_.size()) return;  // an A field
  // The count of records read so far on the unit serves as the line number of the current one.
  const std::int64_t line = unit4_.records;
  {
    // The place is noted before any of the returns below, because hourRead cites line and column
    // even for fields that are not checked here.
    FieldSeen& at = places_[place.item];
    at.line = line;
    at.column = place.firstColumn;
    at.lastColumn = place.lastColumn;
    // An empty field has its last column one before its first, which gives length 0. The first
    // column may be at most one past the end of the record, since substr throws beyond that.
    const std::int64_t length = std::max<std::int64_t>(0, place.lastColumn - place.firstColumn + 1);
    at.text.assign(record.substr(static_cast<std::size_t>(place.firstColumn - 1),
                                 static_cast<std::size_t>(length)));
  }
  // An hour may be spread over several records; a changed line number is the sign that one has
  // ended and the next begun.
  if (line != recordLine_) {
    endRecord();
    startRecord(record, line);
  }
  furthestColumn_ = std::max(furthestColumn_, place.lastColumn);
  if (recordEmpty_) {
    hourEmpty_ = true;
    return;
  }
  if (recordCause_ == Cause::Comment) hourComment_ = true;
  // A tab is told when the first field reaching it is read. A tab at column 50 does no harm to a
  // format that stops at 40.
  if (recordCause_ == Cause::None && tabColumn_ > 0 && tabColumn_ <= place.lastColumn)
    tellTab(line);
  // Noted for the hour before the return below, so that hourRead knows its values are not to be
  // judged.
  if (recordCause_ == Cause::Shifted) hourShifted_ = true;
  if (recordCause_ != Cause::None) return;
  if (!matters(place.item)) return;
  const auto length = static_cast<std::int64_t>(record.size());
  const std::int64_t first = place.firstColumn, last = place.lastColumn;
  const std::int64_t taken = std::max<std::int64_t>(0, last - first + 1);
  const std::string_view text = record.substr(static_cast<std::size_t>(first - 1),
                                              static_cast<std::size_t>(taken));
  // Just noted here, since the number the program made of the field is not known until hourRead.
  if (field.edit == Edit::I && place.item < 2 && text.find('#') != std::string_view::npos)
    radixItems_ |= static_cast<std::uint8_t>(1u << place.item);
  // last counts from 1, so record[last] is the character right after the field. In "12,5" read
  // with a width of 4, the field takes 2 characters and record[2] is the comma that ended it.
  const bool endedByComma = last < length && record[static_cast<std::size_t>(last)] == ',' &&
                            taken < field.width;
  const std::string quantity = itemQuantity(place.item, control_);
  if (text.find_first_not_of(" \t") == std::string_view::npos) {
    // Set even when the message is held back below, so that checkValues does not tell the 0 again
    // as a strange value.
    places_[place.item].toldAsZero = true;
    // The record is short when the full width would reach past its end: a field of 8 from column
    // 17 needs 16 + 8 = 24 characters, more than a record of 20 has. This is told for the first
    // such field and the later ones stay silent.
    if (!endedByComma && first - 1 + field.width > length) {
      if (!shortTold_)
        add(FindingKind::ShortRecord, line, first,
            "the record ends after column " + std::to_string(length) + ", before the field of " +
                quantity + ": it and the later fields of the record read as 0");
      shortTold_ = true;
    } else {
      add(FindingKind::EmptyField, line, first,
          "the field of " + quantity + " is " + (text.empty() ? "empty" : "blank") +
              " and reads as 0");
    }
    return;
  }
  // The field used its full width and the next character is no blank, so the number went on. With
  // a width of 5, "288.15,3.2" is read as 288.1 and the 5 is left for the next field.
  if (recordCommas_ && !endedByComma && taken == field.width && last < length &&
      !isBlank(record[static_cast<std::size_t>(last)])) {
    std::string_view rest = record.substr(static_cast<std::size_t>(last));
    // What is left goes up to the next comma; if it is empty, the field ended right before the
    // comma, and the next field begins on it.
    rest = rest.substr(0, rest.find(','));
    add(FindingKind::RunOn, line, first,
        "the number for " + quantity + " runs on past the " + std::to_string(field.width) +
            " columns of its field: \"" + std::string(text) + "\" is read" +
            (rest.empty() ? ", and the comma right after it leaves the next field empty"
                          : " and \"" + std::string(rest) + "\" is left for the next field"));
  }
}

// Judges the hour from what fieldRead noted and the values the program read. On the early returns
// hour_ stays not judged, so the checks over several hours leave it out.
void TowerQuality::hourRead(const HourRecord& record) {
  if (hourEmpty_ || hourComment_) {
    // An empty record, or a comment line, is told once; its zeros would
    // only repeat it.
    havePrevious_ = false;
    return;
  }
  // The sequence is checked even for an hour with shifted columns, and it gives hour_ its line
  // and, if day and hour are in range, its index.
  checkSequence(record);
  for (std::size_t item = 0; item < 2; ++item)
    if (radixItems_ >> item & 1u) {
      const FieldSeen& at = places_[item];
      add(FindingKind::Radix, at.line, at.column,
          "the field \"" + at.text + "\" of " + itemQuantity(item, control_) +
              " holds \"#\", so the program reads it as a radix constant, here " +
              std::to_string(item == 0 ? record.IDAY : record.IHOUR));
    }
  if (hourShifted_) return;
  checkValues(record);
}

void TowerQuality::checkSequence(const HourRecord& record) {
  const FieldSeen& day = places_[0];
  const FieldSeen& hour = places_[1];
  hour_.line = day.line;
  const bool hourFits = record.IHOUR >= 1 && record.IHOUR <= 24;
  const bool dayFits = record.IDAY >= 1 && record.IDAY <= 366;
  if (!hourFits)
    add(FindingKind::HourRange, hour.line, hour.column,
        "hour " + std::to_string(record.IHOUR) + " lies outside 1 to 24");
  if (!dayFits)
    add(FindingKind::DayRange, day.line, day.column,
        "day " + std::to_string(record.IDAY) + " lies outside 1 to 366");
  // Without a valid day and hour there is no index, and the next hour has nothing to be compared
  // with.
  if (!hourFits || !dayFits) {
    havePrevious_ = false;
    return;
  }
  // The day goes on after hour 24, and from day 365 or 366 back to day 1.
  if (havePrevious_ && record.IDAY == 1 && previousDay_ >= 365)
    yearBase_ += std::int64_t{previousDay_} * 24;
  // Hours are numbered through from 0: day 1 hour 24 is 23 and day 2 hour 1 is 24. Over New Year,
  // day 365 hour 24 is 8759, and yearBase_ of 365 * 24 = 8760 makes the next day 1 hour 1 follow
  // it directly.
  const std::int64_t index = yearBase_ + (std::int64_t{record.IDAY} - 1) * 24 + record.IHOUR - 1;
  hour_.index = index;
  if (havePrevious_) {
    const std::string before = "day " + std::to_string(previousDay_) + " hour " +
                               std::to_string(previousHour_) + " (line " +
                               std::to_string(previousLine_) + ")";
    const std::string now =
        "day " + std::to_string(record.IDAY) + " hour " + std::to_string(record.IHOUR);
    // A step of 1 is the normal case and tells nothing. A step of 3 means 3 - 1 = 2 hours are
    // missing.
    const std::int64_t step = index - previousIndex_;
    if (step == 0) {
      add(FindingKind::Duplicate, day.line, day.column, now + " again, as in line " +
                                                            std::to_string(previousLine_));
    } else if (step < 0) {
      add(FindingKind::StepBack, day.line, day.column,
          now + " comes after " + before + ", " + std::to_string(-step) + " hours back");
    } else if (step > 1) {
      add(FindingKind::Gap, day.line, day.column,
          std::to_string(step - 1) + (step == 2 ? " hour" : " hours") + " missing: " + now +
              " follows " + before);
    }
  }
  // Taken over after a step back or a gap too, so a single jump is told once and the hours after
  // it are compared from the new place.
  havePrevious_ = true;
  previousDay_ = record.IDAY;
  previousHour_ = record.IHOUR;
  previousLine_ = day.line;
  previousIndex_ = index;
}

// Goes from the most telling cause to the plainest: missing-value codes, degrees Celsius, swapped
// slots, then the ranges. A value explained by one of them is marked told and the later ones leave
// it alone, so the order of these steps decides what the user reads.
void TowerQuality::checkValues(const HourRecord& record) {
  struct Value {
    int slot;
    const PlausibleRange* range;
    float value;
    // Refers into places_, which must not be resized while these values are in use.
    const FieldSeen& at;
    bool told;
  };
  auto valueOf = [&](SlotRange s, const PlausibleRange& range) {
    // Positions count from 1 and the day and hour come first among the places: position 3 is V[2]
    // and places_[4]. ICOL has to hold 1 to 7 here, as nothing below checks it.
    const std::int32_t position = control_.ICOL[static_cast<std::size_t>(s.slot)];
    return Value{s.slot, &range, record.V[static_cast<std::size_t>(position - 1)],
                 places_[static_cast<std::size_t>(position) + 1], false};
  };
  std::vector<Value> temperatures, winds;
  for (SlotRange s : kTemperatures)
    temperatures.push_back(valueOf(s, ranges_.T[static_cast<std::size_t>(s.range)]));
  for (SlotRange s : kWinds)
    winds.push_back(valueOf(s, ranges_.U[static_cast<std::size_t>(s.range)]));
  auto named = [](const Value& v) {
    return std::string(kSlotNames[v.slot]) + " = " + real(v.value);
  };
  // Zeros of fields already told as empty are not told again.
  for (std::vector<Value>* group : {&temperatures, &winds})
    for (Value& v : *group) v.told = v.at.toldAsZero;
  // Told in the order of their columns, as a reader goes along the record.
  std::vector<Finding> found;
  // Collects the findings instead of passing them on, and hides the member function add until the
  // end of this function.
  auto add = [&](FindingKind kind, std::int64_t line, std::int64_t column, std::string message) {
    found.push_back({kind, line, column, std::move(message)});
  };

  for (std::vector<Value>* group : {&temperatures, &winds})
    for (Value& v : *group)
      if (isMissingCode(v.value)) {
        add(FindingKind::MissingValue, v.at.line, v.at.column,
            named(v) + " is a usual missing-value code, read as a value");
        // Marking it here also keeps a -999 from spoiling the Celsius test of the other
        // temperatures.
        v.told = true;
      }
  // What the checks over several hours may use: the values read, and
  // (below) those among them that are told of nothing.
  hour_.judged = true;
  // Whether a value counts as read is settled before the passes below mark more of them as told. A
  // temperature in degrees Celsius therefore stays read, though it will not be plausible.
  for (std::vector<Value>* group : {&temperatures, &winds})
    for (const Value& v : *group)
      hour_.slots[static_cast<std::size_t>(v.slot)] = {v.value, v.at.line, v.at.column,
                                                       !v.told, false};

  bool allCelsius = true, anyLeft = false;
  for (const Value& v : temperatures)
    if (!v.told) {
      anyLeft = true;
      allCelsius = allCelsius && v.value >= -60.0f && v.value <= 60.0f;
    }
  // allCelsius starts out true, so without anyLeft an hour with no temperature left to judge would
  // be told as Celsius.
  if (anyLeft && allCelsius) {
    std::string values;
    const Value* firstLeft = nullptr;
    for (Value& v : temperatures)
      if (!v.told) {
        values += (values.empty() ? "" : ", ") + named(v);
        if (!firstLeft) firstLeft = &v;
        v.told = true;
      }
    add(FindingKind::Celsius, firstLeft->at.line, firstLeft->at.column,
        "every temperature lies between -60 and 60 (" + values +
            "): degrees Celsius? The program needs kelvin");
  }

  // Looks for a temperature and a wind that are both out of range but would each fit the other
  // kind, such as T1 = 4.2 with U1 = 288. U[0] and T[1] stand for winds and air temperatures in
  // general.
  for (Value& t : temperatures) {
    if (t.told || within(t.value, *t.range) || !within(t.value, ranges_.U[0])) continue;
    for (Value& u : winds) {
      if (u.told || within(u.value, *u.range) || !within(u.value, ranges_.T[1])) continue;
      add(FindingKind::Swapped, t.at.line, t.at.column,
          named(t) + " looks like a wind speed and " + named(u) +
              " like a temperature: are the column slots of " + std::string(kSlotNames[t.slot]) +
              " and " + std::string(kSlotNames[u.slot]) + " swapped?");
      t.told = u.told = true;
      // One wind explains one temperature; being told, it is not paired again with the next.
      break;
    }
  }

  for (const Value& t : temperatures)
    if (!t.told && !within(t.value, *t.range))
      add(FindingKind::Temperature, t.at.line, t.at.column,
          named(t) + " lies outside " + number(t.range->low) + " to " + number(t.range->high) +
              " K");
  for (const Value& u : winds)
    if (!u.told && !within(u.value, *u.range))
      add(FindingKind::Wind, u.at.line, u.at.column,
          u.value < 0.0f && u.range->low >= 0.0
              ? named(u) + " is negative: a wind speed is 0 or more"
              : named(u) + " lies outside " + number(u.range->low) + " to " +
                    number(u.range->high) + " m/s");
  // Comes last because plausible means that no pass above has told the value and that it lies in
  // its range; the spike, stuck and wind checks rely on both.
  for (std::vector<Value>* group : {&temperatures, &winds})
    for (const Value& v : *group)
      hour_.slots[static_cast<std::size_t>(v.slot)].plausible =
          !v.told && within(v.value, *v.range);
  // The sort is stable, so findings at the same place, as when two slots name one column, keep the
  // order they were made in.
  std::stable_sort(found.begin(), found.end(), [](const Finding& a, const Finding& b) {
    return a.line != b.line ? a.line < b.line : a.column < b.column;
  });
  // The this-> is needed to reach the member function past the local add.
  for (Finding& f : found) this->add(std::move(f));
}
