// Run-time reports: the one failure type of the run, its wording and its
// writing to the standard error stream.
#pragma once

#include <string>
#include <string_view>

enum class StatementKind { Open, Read, Write, Close };

// A failure that ends the run. Raised where it is found, caught only by the
// run driver, which writes it and then closes the run as at a normal end.
struct RunReport {
  std::string code;     // "F6500", "M6103", "R6002"
  std::string where;    // "READ(TOWER.MET)", "MATH", or empty
  std::string message;  // the second line, after "- "
  int exitStatus{1};
};

// The message text of an input/output error number ("file not found").
std::string_view ioMessage(int number);

// The report of a failed input or output statement on the named connection.
RunReport ioReport(int number, StatementKind kind, std::string_view name);

[[noreturn]] void raiseIoFailure(int number, StatementKind kind,
                                 std::string_view name);

// kind: 1 domain, 2 singularity, 3 overflow, 5 total loss of significance.
// function: "log", "sqrt", "atan" or "** ".
[[noreturn]] void raiseMathFailure(std::string_view function, int kind);

// xx: 1 invalid, 3 divide by 0, 4 overflow (the others are never raised).
[[noreturn]] void raiseFloatingPointException(int xx);

// The bytes of a report as they reach the standard error stream.
std::string reportText(const RunReport& report);

// Writes the report of a failed input or output statement straight from its
// parts, building nothing: the report for exhausted storage must still go out
// when no storage is left.
void writeIoReport(int number, StatementKind kind, std::string_view name);

// Writes the report to the standard error stream, piece by piece, each piece
// with its own unbuffered write. A failing write is passed over: there is
// nowhere left to tell of it.
void writeReport(const RunReport& report);
