// The check of a control file and a tower data file: what towerflux-check
// tells, from its engine.
#pragma once

#include <cstddef>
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

// What a user may ask of the check beyond its account and findings.
struct CheckOptions {
  // Plausible ranges as "NAME=LOW:HIGH" (T0..T3, U1, U2, Z0..Z3) and limits
  // of the physical checks as "NAME=VALUE" (see checkLimitList).
  std::vector<std::string> ranges;
  std::vector<std::string> limits;
  // The hours whose first record lies in these lines, each value with its
  // columns and the quantity it feeds; none when lastRecord < firstRecord.
  std::int64_t firstRecord{1};
  std::int64_t lastRecord{0};
  // Every step of the computation of the first hour of this day and hour.
  bool traceWanted{false};
  std::int32_t IDAY{0};
  std::int32_t IHOUR{0};
  // The tower data are read from the standard input; the tower path then
  // only names them.
  bool towerFromStandardInput{false};
};

struct CheckResult {
  std::vector<Finding> findings;  // in the order towerflux-check writes them
  std::string findingLines;       // those lines, as towerflux-check writes them to standard error
  std::string account;            // what towerflux-check writes to standard output
  std::string views;              // the records and the hour asked for, before the account
  std::size_t warnings{0};
  bool normalEnd{false};          // the run would end with exit status 0
};

// A range or limit that is none such is a std::invalid_argument with the
// reason. A tower path of "-" names a file of that name unless the options
// say the tower data come from the standard input.
CheckResult check(const std::string& controlPath, const std::string& towerPath,
                  const CheckOptions& options = {});

// Why a range ("NAME=LOW:HIGH") or a limit ("NAME=VALUE") is none such, or
// empty when it is one.
std::string rangeProblem(const std::string& setting);
std::string limitProblem(const std::string& setting);

// The limits of the physical checks with their defaults and units, one per
// line ("  spike-T=5 K  ..."), as a help text lists them.
std::string checkLimitList();

}  // namespace towerflux
