// The check of a control file and a tower data file: the findings of
// towerflux-check, from its engine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace towerflux {

// One line of the check's findings, as towerflux-check writes it to standard
// error: "FILE:LINE:COLUMN: SEVERITY: MESSAGE [KIND]".
struct Finding {
  std::string file;        // the path as given
  std::int64_t line{0};    // from 1; 0 for the file as a whole
  std::int64_t column{0};  // from 1; 0 when there is none
  std::string severity;    // "warning", "error" (the run would stop) or "note"
  std::string kind;        // a warning's kind, "gap"; an error's report code, "F6103"; "" for a note
  std::string message;
};

struct CheckResult {
  std::vector<Finding> findings;  // in the order towerflux-check writes them
  std::string account;            // what towerflux-check writes to standard output
  bool normalEnd{false};          // the run would end with exit status 0
};

CheckResult check(const std::string& controlPath, const std::string& towerPath);

}  // namespace towerflux
