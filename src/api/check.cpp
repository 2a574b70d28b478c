// The check of a pair of input files, through towerflux-check's engine.
#include "towerflux/check.h"

#include <stdexcept>

#include "check/check-run.h"
#include "check/limits.h"

namespace towerflux {

// Runs the check engine on a pair of files: the settings are parsed into ranges and limits,
// options and paths are copied into the engine's structures, and the outcome of checkRun is copied
// into the public result. A bad setting throws before checkRun starts. The two problem functions
// try a single setting on a fresh object and return the reason instead of throwing it.
CheckResult check(const std::string& controlPath, const std::string& towerPath,
                  const CheckOptions& options) {
  PlausibleRanges ranges;
  std::string problem;
  // Ranges are applied before limits, each list in the order given, so when both hold a bad
  // setting the range's reason is thrown.
  for (const std::string& range : options.ranges)
    if (!ranges.set(range, problem)) throw std::invalid_argument(problem);
  for (const std::string& limit : options.limits)
    if (!ranges.limits.set(limit, problem)) throw std::invalid_argument(problem);
  CheckViews views;
  views.firstRecord = options.firstRecord;
  views.lastRecord = options.lastRecord;
  views.traceWanted = options.traceWanted;
  views.IDAY = options.IDAY;
  views.IHOUR = options.IHOUR;
  CheckPaths paths;
  paths.control = controlPath;
  paths.tower = towerPath;
  paths.towerFromStandardInput = options.towerFromStandardInput;
  const CheckOutcome outcome = checkRun(paths, ranges, views);
  CheckResult result;
  result.findings.reserve(outcome.placed.size());
  for (const PlacedFinding& f : outcome.placed)
    result.findings.push_back({f.file, f.line, f.column, f.severity, f.kind, f.message});
  result.findingLines = outcome.findings;
  result.account = outcome.text;
  result.views = outcome.views;
  result.warnings = outcome.warnings;
  result.normalEnd = outcome.normalEnd;
  return result;
}

std::string rangeProblem(const std::string& setting) {
  PlausibleRanges ranges;
  std::string problem;
  // An empty answer means accepted; the object that took the setting is thrown away.
  return ranges.set(setting, problem) ? std::string() : problem;
}

std::string limitProblem(const std::string& setting) {
  PhysicalLimits limits;
  std::string problem;
  return limits.set(setting, problem) ? std::string() : problem;
}

std::string checkLimitList() { return limitList(); }

}  // namespace towerflux
