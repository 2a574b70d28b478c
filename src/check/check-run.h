// A run of the program without its console and output file: the control
// file and the tower data read and every hour computed by the program's own
// code, told back to the user with where the run would stop.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "check/findings.h"
#include "check/quality.h"

struct CheckPaths {
  std::string control{"KVBMET.INP"};
  std::string tower{"TOWER.MET"};
  // The tower data come from the standard input; tower only names them.
  bool towerFromStandardInput{false};
};

// What a user asked to see of the data beside the account.
struct CheckViews {
  // The hours whose first record lies in these lines, each value with the
  // quantity it feeds; none when lastRecord is below firstRecord.
  std::int64_t firstRecord{1};
  std::int64_t lastRecord{0};
  // The first hour of this day and hour, every step of its computation.
  bool traceWanted{false};
  std::int32_t IDAY{0};
  std::int32_t IHOUR{0};
};

struct CheckOutcome {
  std::string views;      // the records and the hour asked for, for the standard output
  std::string text;       // the account of the run, for the standard output
  std::string findings;   // the warning and error lines, for the standard error
  std::vector<PlacedFinding> placed;  // the same lines, one finding each
  std::size_t warnings{0};
  bool normalEnd{false};  // the program would end with exit status 0
};

CheckOutcome checkRun(const CheckPaths& paths, const PlausibleRanges& ranges = {},
                      const CheckViews& views = {});
