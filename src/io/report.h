// Run-time reports: the one failure type of the run, its wording and its
// writing to the standard error stream.
#pragma once

#include <string>
#include <string_view>

enum class StatementKind { Open, Read, Write, Close };

// The numbers of the input/output reports, as a report shows them after
// its "F". None is no report: what a conversion returns when it succeeds.
enum class IoError {
  None = 0,
  // Integer and real texts.
  IntegerOverflow = 6100,
  InvalidInteger = 6101,
  RealIndefinite = 6102,
  InvalidReal = 6103,
  RealOverflow = 6104,
  // An item and the field that serves it.
  CharacterFieldExpected = 6205,
  RealFieldExpected = 6206,
  IntegerFieldExpected = 6207,
  MultipleRadix = 6302,
  IllegalRadix = 6303,
  TerminalOverflow = 6407,
  CommaAfterLeftMove = 6408,
  // Opening, writing and closing files.
  AccessNotAllowed = 6414,
  FileNotFound = 6416,
  TooManyOpenFiles = 6417,
  ReadOnly = 6421,
  DeviceFull = 6422,
  WriteFault = 6423,
  // Reading.
  ReadRefused = 6500,
  EndOfFile = 6501,
  RepeatNotPositive = 6502,
  MultipleRepeat = 6503,
  InvalidNumber = 6504,
  BadOutputForm = 6505,
  BadColumnSlot = 6506,
  LiteralOnInput = 6509,
  BadHexCharacter = 6510,
  NoHeapSpace = 6700,
  // Breaks of the format notation, from FormatIntegerExpected to
  // FormatIntegerOutOfRange.
  FormatIntegerExpected = 6980,
  FormatLeftParenthesis = 6981,
  FormatPositiveInteger = 6982,
  FormatRepeatNotAllowed = 6983,
  FormatCountExpected = 6984,
  FormatBlankControl = 6985,
  FormatNestingLimit = 6986,
  FormatPointExpected = 6987,
  FormatEndUnexpected = 6988,
  FormatCharacterUnexpected = 6989,
  FormatDigitsExceedWidth = 6990,
  FormatIntegerOutOfRange = 6991,
};

// A break of the format notation, reported when a read reaches it.
constexpr bool isFormatFault(IoError error) {
  return error >= IoError::FormatIntegerExpected && error <= IoError::FormatIntegerOutOfRange;
}

// A field's text that is no number of the field's kind, or too large for it.
constexpr bool isNumberTextError(IoError error) {
  return (error >= IoError::IntegerOverflow && error <= IoError::RealOverflow) ||
         error == IoError::MultipleRadix || error == IoError::IllegalRadix;
}

// A failure that ends the run. Raised where it is found, caught only by the
// run driver, which writes it and then closes the run as at a normal end.
struct RunReport {
  std::string code;     // "F6500", "M6103", "R6002"
  std::string where;    // "READ(TOWER.MET)", "MATH", or empty
  std::string message;  // the second line, after "- "
  int exitStatus{1};
  IoError error{IoError::None};  // the number of an input/output report
};

// The message text of an input/output error number ("file not found").
std::string_view ioMessage(IoError number);

// The report of a failed input or output statement on the named connection.
RunReport ioReport(IoError number, StatementKind kind, std::string_view name);

[[noreturn]] void raiseIoFailure(IoError number, StatementKind kind,
                                 std::string_view name);

// kind: 1 domain, 2 singularity, 3 overflow, 5 total loss of significance.
// function: "log", "sqrt", "atan" or "** ".
[[noreturn]] void raiseMathFailure(std::string_view function, int kind);

// xx: 1 invalid, 3 divide by 0, 4 overflow (the others are never raised).
[[noreturn]] void raiseFloatingPointException(int xx);

// The bytes of a report as they reach the standard error stream.
std::string reportText(const RunReport& report);

// The report on one line: "run-time error CODE: WHERE - MESSAGE".
std::string reportLine(const RunReport& report);

// Writes the report of a failed input or output statement straight from its
// parts, building nothing: the report for exhausted storage must still go out
// when no storage is left.
void writeIoReport(IoError number, StatementKind kind, std::string_view name);

// Writes the report to the standard error stream, piece by piece, each piece
// with its own unbuffered write. A failing write is passed over: there is
// nowhere left to tell of it.
void writeReport(const RunReport& report);
