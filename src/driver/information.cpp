// The usage and version answers of the program.
#include "driver/information.h"

#include <cstring>
#include <string_view>

#include "io/platform.h"

#ifndef TOWERFLUX_VERSION
// Must be a string literal, quotes included, since kVersion joins it to its neighbours at compile
// time; with this fallback the answer is "towerflux unknown".
#define TOWERFLUX_VERSION "unknown"
#endif

namespace {

constexpr std::string_view kUsage =
    "Usage: towerflux\n"
    "Turn every hour of a meteorological tower record into one hourly record\n"
    "of surface-layer quantities and the sensible heat flux HO.\n"
    "\n"
    "Works in the current directory: reads KVBMET.INP (heights, column slots,\n"
    "format line) and TOWER.MET (one record per hour), asks on the console for\n"
    "the form of the output (1 = ASCII, 2 = BINARY) and writes TOWER.ASC or\n"
    "TOWER.BIN. Arguments are ignored, except one of these on its own:\n"
    "\n"
    "  --help        show this help and exit\n"
    "  --version     show the version and exit\n"
    "\n"
    "Exit status: 0 when the tower data end normally; 1 for an input, output or\n"
    "mathematics-function report; 129, 131, 132 for a floating-point exception.\n"
    "towerflux-check reads the input files as the program would and tells what\n"
    "a run would give; towerflux-dump shows the output files.\n";

constexpr std::string_view kVersion = "towerflux " TOWERFLUX_VERSION "\n";

// The bytes go out unchanged, so that every host shows the same answer.
bool writeAll(std::string_view text) {
  while (!text.empty()) {
    // One call may take only part of the text: if 100 of 300 bytes go out, the next pass offers
    // the remaining 200.
    long n = platform::writeSome(platform::kStandardOutput, text.data(), text.size());
    // Zero counts as failure too, since a pass without progress would repeat forever.
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

bool answerInformationRequest(int argc, const char* const* argv, int& status) {
  // argv[0] counts, so 2 means one argument; "--help --version" has argc 3 and goes to the run.
  if (argc != 2) return false;
  std::string_view word = argv[1];
  std::string_view answer;
  if (word == "--help") {
    answer = kUsage;
  } else if (word == "--version") {
    answer = kVersion;
  } else {
    return false;
  }
  // A failed write still counts as answered: main exits with 1 instead of starting the run.
  status = writeAll(answer) ? 0 : 1;
  return true;
}
