// A run of the program without its console and output file: the control
// file and the tower data read and every hour computed by the program's own
// code, told back to the user with where the run would stop.
#pragma once

#include <cstddef>
#include <string>

#include "check/quality.h"

struct CheckPaths {
  std::string control{"KVBMET.INP"};
  std::string tower{"TOWER.MET"};  // "-" for the standard input
};

struct CheckOutcome {
  std::string text;       // the account of the run, for the standard output
  std::string findings;   // the warning and error lines, for the standard error
  std::size_t warnings{0};
  bool normalEnd{false};  // the program would end with exit status 0
};

CheckOutcome checkRun(const CheckPaths& paths, const PlausibleRanges& ranges = {});
