// The plausibility of what the program reads: the fields of each tower
// record, the sequence of days and hours, the values in their slots and the
// heights, each fault told as a finding at its line and column.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check/findings.h"
#include "check/limits.h"
#include "flux/records.h"
#include "io/input-connection.h"
#include "read/read-formatted.h"

// The quantities of the seven column slots, in slot order.
inline constexpr std::string_view kSlotNames[7] = {"T1", "U1", "T2", "CARRY", "U2", "T3", "T0"};

struct PlausibleRange {
  double low{0.0};
  double high{0.0};
};

// The ranges outside which a value is told as implausible, by name: T0 to
// T3 in kelvin, U1 and U2 in m/s, Z0 to Z3 in m.
struct PlausibleRanges {
  std::array<PlausibleRange, 4> T{{{200, 340}, {200, 340}, {200, 340}, {200, 340}}};
  std::array<PlausibleRange, 2> U{{{0, 60}, {0, 60}}};
  std::array<PlausibleRange, 4> Z{{{1e-5, 5}, {0.1, 1000}, {0.1, 1000}, {0.1, 1000}}};
  // The steps, counts and ratios of the physical checks.
  PhysicalLimits limits;

  // Takes "NAME=LOW:HIGH"; false with the reason when it is none such.
  bool set(std::string_view setting, std::string& problem);
};

// The quantity or quantities a value of a tower record feeds: "IDAY",
// "IHOUR", "V(3) (T2)", "V(6) (named by no slot)".
std::string itemQuantity(std::size_t item, const ControlData& control);

// Where the free-form reader finds each value of the control file: the
// line and column of the value's first character, for the first count
// values from line firstLine on. A repeated value "r*c" stands for r values
// at the column of its r.
struct ValuePlace {
  std::int64_t line{0};
  std::int64_t column{0};
};
std::vector<ValuePlace> freeFormPlaces(std::string_view text, std::int64_t firstLine,
                                       std::size_t count);

// The heights against their ranges and their order Z0 < Z1 < Z2 < Z3.
void checkHeights(const ControlData& control, const PlausibleRanges& ranges,
                  std::string_view controlText, std::string_view controlFile, Findings& out);

// One field of a tower read as the check saw it.
struct FieldSeen {
  std::int64_t line{0};
  std::int64_t column{0};      // from 1; 0 when the item had no such field
  std::int64_t lastColumn{0};  // below column when the field had no characters
  std::string text;            // the field's characters as they stand
  bool toldAsZero{false};      // already told as empty or cut off
};

// One reading of an hour as the checks of the values left it.
struct Reading {
  float value{0.0f};
  std::int64_t line{0};
  std::int64_t column{0};
  bool read{false};       // a reading: neither an empty field nor a missing-value code
  bool plausible{false};  // read, and nothing told of it
};

// An hour as the checks of the fields, the sequence and the values saw it,
// for the checks over several hours.
struct HourSeen {
  bool judged{false};     // its values were judged: a record of data
  std::int64_t line{0};   // of IDAY
  std::int64_t index{-1}; // hours since the first hour of the first day; -1 out of sequence
  std::array<Reading, 7> slots{};  // in slot order: T1 U1 T2 CARRY U2 T3 T0
};

// Watches the fields of the tower reads and then each hour read.
class TowerQuality final : public FieldWatcher {
 public:
  TowerQuality(const ControlData& control, const PlausibleRanges& ranges,
               const InputConnection& unit4, std::string towerFile, Findings& out);

  // Before each tower read.
  void startRead();
  void fieldRead(const ReadPlace& place, const Element& field, std::string_view record) override;
  // After a read that gave an hour.
  void hourRead(const HourRecord& record);
  // After a read that ended the run: what the failing record shows, if no
  // field of it was seen (the first failed), and a tab up to the last
  // column of the field that failed (0: anywhere).
  void readFailed(std::string_view record, std::int64_t line, std::int64_t lastColumn);
  // At the end of the tower data, or of the run.
  void finish();
  // The hour last read, as seen.
  const HourSeen& hourSeen() const { return hour_; }
  // A cause is told of the record last seen.
  bool causeTold() const { return recordCause_ != Cause::None; }
  // The fields of the read last made, by item: IDAY, IHOUR, V(1) ...
  const std::vector<FieldSeen>& fields() const { return places_; }
  // The text of the record last seen.
  const std::string& recordText() const { return recordText_; }

 private:
  void add(FindingKind kind, std::int64_t line, std::int64_t column, std::string message);
  void add(Finding finding);
  bool matters(std::size_t item) const;
  void startRecord(std::string_view record, std::int64_t line);
  void tellTab(std::int64_t line);
  void endRecord();
  void checkSequence(const HourRecord& record);
  void checkValues(const HourRecord& record);

  const ControlData& control_;
  const PlausibleRanges& ranges_;
  const InputConnection& unit4_;
  std::string file_;
  Findings& out_;

  std::vector<FieldSeen> places_;  // of each item of the read under way
  std::int64_t recordLine_{0};      // the record last seen by fieldRead
  std::string recordText_;
  bool recordEmpty_{false};
  bool recordCommas_{false};
  bool shortTold_{false};
  bool hourEmpty_{false};           // the read met an empty record
  bool hourComment_{false};         // ... a record that looks like a comment line
  bool hourShifted_{false};         // ... a record whose columns a cause has shifted
  // A cause told of the record last seen, which its fields are not judged
  // beside: a comment line is no hour, shifted columns leave values that
  // mean nothing.
  enum class Cause { None, Comment, Shifted };
  Cause recordCause_{Cause::None};
  std::uint8_t radixItems_{0};      // bit 0 IDAY, bit 1 IHOUR: a field with "#"
  std::int64_t tabColumn_{0};       // of the record's first tab, while untold
  std::int64_t furthestColumn_{0};  // the last column read of the record
  std::int64_t longRecords_{0};     // far longer than the columns read
  struct LongRecord {
    std::int64_t line{0}, read{0}, length{0};  // the columns read, the characters held
  };
  LongRecord firstLong_;            // the first of them
  HourSeen hour_;

  bool havePrevious_{false};
  std::int32_t previousDay_{0}, previousHour_{0};
  std::int64_t previousLine_{0};
  std::int64_t previousIndex_{0};
  std::int64_t yearBase_{0};
};
