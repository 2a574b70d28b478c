// The check of a pair of input files, through towerflux-check's engine.
#include "towerflux/check.h"

#include "check/check-run.h"

namespace towerflux {

CheckResult check(const std::string& controlPath, const std::string& towerPath) {
  CheckPaths paths;
  paths.control = controlPath;
  // The face reads files only: a file named "-" is that file, not the
  // standard input the tool reads for it.
  paths.tower = towerPath == "-" ? "./-" : towerPath;
  const CheckOutcome outcome = checkRun(paths);
  CheckResult result;
  result.findings.reserve(outcome.placed.size());
  for (const PlacedFinding& f : outcome.placed)
    result.findings.push_back({f.file, f.line, f.column, f.severity, f.kind, f.message});
  result.account = outcome.text;
  result.normalEnd = outcome.normalEnd;
  return result;
}

}  // namespace towerflux
