// The two output files, TOWER.ASC and TOWER.BIN: their bytes as the program
// writes them, and the hourly records read back from them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "towerflux/hours.h"

namespace towerflux {

enum class OutputForm { Binary, Ascii };

// The eight fields of an hourly record, in the order of OutputHour.
inline constexpr const char* kOutputFieldNames[8] = {"IDAY",  "IHOUR", "CARRY", "U2",
                                                     "THB12", "THB03", "DTHDZ", "HO"};

// The whole file a run writes for these hours, byte for byte: TOWER.BIN
// (answer 2) or TOWER.ASC (answer 1).
std::string outputBytes(std::span<const OutputHour> hours, OutputForm form);

// The same bytes written to path (a FileError when they cannot be).
void writeOutput(std::span<const OutputHour> hours, OutputForm form, const std::string& path);

struct OutputContents {
  OutputForm form{OutputForm::Binary};
  std::vector<OutputHour> hours;
  // TOWER.ASC only: bit k of unknown[i] set when field k (IDAY, IHOUR,
  // CARRY, U2, THB12, THB03, DTHDZ, HO) of hour i showed asterisks, and its
  // value is unknown (left 0).
  std::vector<std::uint8_t> unknown;
  bool lineFeedsOnly{false};  // a TOWER.ASC whose lines end with LF alone
};

// The hourly records of a file's bytes, the form told from the first byte
// (0x4B begins a TOWER.BIN). A file that breaks its layout is a
// DamagedOutput naming the record and the byte.
OutputContents readOutput(std::string_view bytes);

// The same, as far as the layout holds: the records before a break, and
// where and how the file breaks it.
struct OutputReading {
  OutputContents contents;
  bool whole{true};            // the file keeps its layout to its end
  std::size_t errorOffset{0};  // otherwise the byte where the expected content is missing
  std::string error;           // and what was expected there and what was found
};
OutputReading readOutputAsFarAsItHolds(std::string_view bytes);

// The shortest decimal text that reads back to the same 32-bit real, as the
// tools show values.
std::string shortestDecimal(float value);
OutputContents readOutputFile(const std::string& path);

}  // namespace towerflux
