// One hour's computation taken assignment by assignment, to tell a user at
// which assignment a failing hour stops and what it had reached by then.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "flux/records.h"
#include "io/report.h"

struct HourTrace {
  // The quantities stored before the failure (or all of them), in the order
  // of the computation.
  std::vector<std::pair<std::string_view, float>> reached;
  // The two extended-precision denominators, D_m and D_h, as far as they
  // were reached.
  std::vector<std::pair<std::string_view, double>> terms;
  bool failed{false};
  std::string_view step;  // the assignment or term that raised the report
  RunReport report;       // that report
  HourResult result;      // the hour's result when nothing failed
};

// Runs the program's own computation of the hour with the reporting
// arithmetic, told each step before it is carried out and each quantity as
// it is stored. The report and the result are those of computeHour; only
// the names and the reached values are added.
HourTrace traceHour(const RunConstants& constants, const ControlData& control,
                    const HourRecord& record);
