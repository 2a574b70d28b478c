// The data faults the program reads without a report: their kinds, and the
// lines that tell a user where each one stands.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class FindingKind {
  EmptyField,    // a field with no characters but blanks, read as 0
  ShortRecord,   // the record ends before a field the format needs
  EmptyRecord,   // a record with no characters: an hour of zeros
  RunOn,         // comma-separated data: a number longer than its field
  HourRange,     // IHOUR outside 1 to 24
  DayRange,      // IDAY outside 1 to 366
  Gap,           // hours missing between two records
  Duplicate,     // the same day and hour twice in a row
  StepBack,      // an hour earlier than the one before
  Temperature,   // a temperature outside its plausible range
  Celsius,       // every temperature of an hour between -60 and 60
  Wind,          // a wind speed outside its plausible range
  Height,        // heights out of order or outside their range
  MissingValue,  // a usual missing-value code read as a value
  Swapped,       // a temperature slot with a wind and a wind slot with a temperature
  // The physics of the tower: readings no working sensor or atmosphere gives.
  Spike,         // a reading off both neighbouring hours, in one hour and back
  Stuck,         // the same reading for many hours in a row
  WindOrder,     // the lower wind above the upper one in most hours
  WindRatio,     // U2/U1 far from the logarithmic profile over the heights
  SurfaceAir,    // the surface tens of kelvin off the air
  Lapse,         // a temperature difference between two heights no air holds
  HeatFlux,      // an HO beyond what a surface's energy budget allows
  // The likely causes that the data show.
  LineEnd,       // CR without LF: the program reads fewer records than lines
  Tab,           // a tab in a fixed-column record
  Comment,       // a record that looks like a comment line
  Radix,         // an integer field read as a radix constant because of #
  DecimalComma,  // a number written with a decimal comma
  LongRecord,    // records far longer than the format reads
  Fahrenheit,    // every temperature of the file between 0 and 130: degrees Fahrenheit
};
inline constexpr std::size_t kFindingKinds = 29;

// The short name shown in brackets after each warning and in the summary.
std::string_view kindName(FindingKind kind);

struct Finding {
  FindingKind kind{FindingKind::EmptyField};
  std::int64_t line{0};    // from 1; 0 for the file as a whole
  std::int64_t column{0};  // from 1; 0 when there is none
  std::string message;
};

// One line of a check's findings: a warning, the error at which the run
// would stop, or a note beside that error.
struct PlacedFinding {
  std::string file;
  std::int64_t line{0};    // from 1; 0 for the file as a whole
  std::int64_t column{0};  // from 1; 0 when there is none
  std::string severity;    // "warning", "error" or "note"
  std::string kind;        // a warning's kind name; an error's report code; "" for a note
  std::string message;
};

// "FILE:LINE:COLUMN: SEVERITY: MESSAGE" and a line end, a warning's message
// followed by " [KIND]"; the line and the column are left out when they
// are 0.
std::string placedLine(const PlacedFinding& finding);
std::string placedLines(const std::vector<PlacedFinding>& findings);

// Every warning of a check, kept in the order found; only the first ones of
// each kind are kept in full, the others counted.
class Findings {
 public:
  static constexpr std::size_t kShownPerKind = 10;

  void add(std::string_view file, Finding finding);
  std::size_t count(FindingKind kind) const { return counts_[static_cast<std::size_t>(kind)]; }
  std::size_t total() const;
  // Takes back every warning of a kind, when a finding over the whole file
  // names the one cause of them all.
  void withdraw(FindingKind kind);

  // The warnings: the first kShownPerKind of each kind, file by file in the
  // order the files were first named, by line, and in the order found
  // within a line (a finding of the whole file after the lines); then for
  // each kind with more "FILE: warning: … and N more such lines [kind]".
  std::vector<PlacedFinding> placed() const;
  std::string lines() const { return placedLines(placed()); }

 private:
  struct Shown {
    std::string file;
    Finding finding;
  };
  std::vector<Shown> shown_;
  std::array<std::size_t, kFindingKinds> counts_{};
  std::array<std::string, kFindingKinds> files_{};
};
