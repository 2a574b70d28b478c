// Reading the hourly records back from a TOWER.BIN or a TOWER.ASC, with a
// refusal that names where the file stops being one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "flux/records.h"

enum class OutputForm { Binary, Ascii };

// The eight fields of an hourly record, in the order of HourResult.
inline constexpr std::string_view kFieldNames[8] = {"IDAY",  "IHOUR", "CARRY", "U2",
                                                    "THB12", "THB03", "DTHDZ", "HO"};

// One hourly record as read back. A field of TOWER.ASC that shows asterisks
// held a value too wide for it, and nothing of that value is known.
struct DumpedHour {
  HourResult hour;
  std::uint8_t unknown{0};  // bit k set: field k of kFieldNames showed asterisks

  bool known(int field) const { return (unknown >> field & 1u) == 0; }
};

struct DumpedFile {
  OutputForm form{OutputForm::Binary};
  std::vector<DumpedHour> hours;  // every hourly record before a break
  bool valid{false};
  // A TOWER.ASC whose lines end with LF alone, as a copy made in text mode
  // on another system leaves it: read as such.
  bool lineFeedsOnly{false};
  std::size_t errorOffset{0};  // the byte where the expected content is missing
  std::string error;           // what was expected there and what was found
};

// A TOWER.BIN begins with its file marker 0x4B, the letter K, which never
// begins a line of TOWER.ASC (a blank, a digit, "-" or "*"); an empty file
// is a TOWER.ASC without lines.
OutputForm formOf(std::string_view bytes);

DumpedFile readOutputFile(std::string_view bytes);

// Takes the hourly records of a file one by one, as they are read.
class HourSink {
 public:
  virtual void hour(const DumpedHour& hour) = 0;

 protected:
  ~HourSink() = default;
};

// The same reading, each hour handed to the sink as it is read instead of
// kept: the file returned holds no hours.
DumpedFile readOutputFile(std::string_view bytes, HourSink& sink);
