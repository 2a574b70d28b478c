// Wording and writing of run-time reports.
#include "recio/report.h"

#include <array>
#include <cstdio>

#include "recio/platform.h"

namespace {

// Words the failures of a run and writes them to standard error. The raise functions fill a
// RunReport and throw it; writeReport sends such a report out in pieces, and reportText gives the
// same bytes as one string. Input/output failures find their text by number in kIoMessages, the
// math and floating-point ones by using their kind as an index. writeIoReport takes a shorter path
// that needs neither a RunReport nor a string.
struct IoMessage {
  int number;
  std::string_view text;
};

// Searched from the top by ioMessage, so the order of the entries does not affect the result, but
// a number entered twice would show only its first text.
constexpr IoMessage kIoMessages[] = {
    {6100, "INTEGER overflow on input"},
    {6101, "invalid INTEGER"},
    {6102, "REAL indefinite ( uninitialized or previous error )"},
    {6103, "invalid REAL"},
    {6104, "REAL math overflow"},
    {6205, "A edit descriptor expected for CHARACTER"},
    {6206, "E, F, D, or G edit descriptor expected for REAL"},
    {6207, "I edit descriptor expected for INTEGER"},
    {6302, "multiple radix specifiers"},
    {6303, "illegal radix specifier"},
    {6407, "terminal buffer overflow"},
    {6408, "comma delimiter disabled after left repositioning"},
    {6414, "access not allowed"},
    {6416, "file not found"},
    {6417, "too many open files"},
    {6421, "file read-only or locked against writing"},
    {6422, "no space left on device"},
    {6423, "write fault on device"},
    {6500, "file not open for reading or file locked"},
    {6501, "end of file encountered"},
    {6502, "positive integer expected in repeat field"},
    {6503, "multiple repeat field"},
    {6504, "invalid number in input"},
    {6505, "output form must be 1 or 2"},
    {6506, "column slot must lie between 1 and 7"},
    {6509, "H or apostrophe edit descriptor illegal on input"},
    {6510, "illegal character in hexadecimal input"},
    {6700, "heap space limit exceeded"},
    {6980, "integer expected in format"},
    {6981, "initial left parenthesis expected in format"},
    {6982, "positive integer expected in format"},
    {6983, "repeat count on nonrepeatable descriptor"},
    {6984, "integer expected preceding H, X, or P edit descriptor"},
    {6985, "N or Z expected after B in format"},
    {6986, "format nesting limit exceeded"},
    {6987, "'.' expected in format"},
    {6988, "unexpected end of format"},
    {6989, "unexpected character in format"},
    {6990, "M field exceeds W field in I edit descriptor"},
    {6991, "integer out of range in format"},
};

// The position of a text is its exception number, so the empty entries at 0 and 9 must stay to
// keep the later ones in place.
constexpr std::array<std::string_view, 13> kFloatingPointTexts = {
    "",          "invalid",         "denormal",         "divide by 0",
    "overflow",  "underflow",       "inexact",          "unemulated",
    "square root", "",              "stack overflow",   "stack underflow",
    "explicitly generated"};

std::string_view statementName(StatementKind kind) {
  switch (kind) {
    case StatementKind::Open: return "OPEN";
    case StatementKind::Read: return "READ";
    case StatementKind::Write: return "WRITE";
    case StatementKind::Close: return "CLOSE";
  }
  // Reached only by a value that is none of the enumerators.
  return "";
}

// Pads with a zero, so 3 gives "03" and 12 gives "12". The buffer has room for three characters
// and the terminating NUL.
std::string twoDigits(int value) {
  char text[4];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

// Passes the size along, so a piece needs no terminating NUL. The result of the write is dropped.
void writePiece(std::string_view piece) {
  platform::writeSome(platform::kStandardError, piece.data(), piece.size());
}

}  // namespace

// The view refers to a string literal and stays valid for the whole run. An unlisted number gives
// an empty text rather than a failure.
std::string_view ioMessage(int number) {
  for (const auto& m : kIoMessages)
    if (m.number == number) return m.text;
  return "";
}

// For 6416, StatementKind::Open and "A.DAT" the parts are "F6416", "OPEN(A.DAT)" and "file not
// found". The name is copied into the report, so the caller's string may go away while the
// exception travels.
RunReport ioReport(int number, StatementKind kind, std::string_view name) {
  RunReport report;
  report.code = "F";
  report.code += std::to_string(number);
  report.where.append(statementName(kind)).append("(").append(name).append(")");
  report.message = std::string(ioMessage(number));
  report.exitStatus = 1;
  return report;
}

void raiseIoFailure(int number, StatementKind kind, std::string_view name) {
  throw ioReport(number, kind, name);
}

void raiseMathFailure(std::string_view function, int kind) {
  // Indexed by kind, which must lie between 0 and 5; the empty text at 4 keeps the one for 5 in
  // its place.
  static constexpr std::string_view kKindTexts[] = {
      "", ": DOMAIN error", ": SING error", ": OVERFLOW error", "",
      ": TLOSS error"};
  RunReport report;
  report.code = "M620";
  // Adding to '0' yields a single digit, which suffices for the kinds in the table: 3 gives
  // "M6203".
  report.code += static_cast<char>('0' + kind);
  report.where = "MATH";
  report.message = std::string(function) + std::string(kKindTexts[kind]);
  report.exitStatus = 1;
  throw report;
}

// The number goes into both the code and the exit status: 3 gives "M6103" and 131. It also indexes
// kFloatingPointTexts, so it must lie between 0 and 12.
void raiseFloatingPointException(int xx) {
  RunReport report;
  report.code = "M61" + twoDigits(xx);
  report.where = "MATH";
  report.message = "floating-point error: " + std::string(kFloatingPointTexts[xx]);
  report.exitStatus = 128 + xx;
  throw report;
}

std::string reportText(const RunReport& report) {
  std::string text = "\r\nrun-time error " + report.code;
  if (!report.where.empty()) text += ": " + report.where;
  text += "\r\n- " + report.message + "\r\n";
  return text;
}

// The layout is spelled out here, in reportText and in writeIoReport; a change to one must be made
// in all three to keep their output alike.
void writeReport(const RunReport& report) {
  writePiece("\r\n");
  writePiece("run-time error ");
  writePiece(report.code);
  if (!report.where.empty()) {
    writePiece(": ");
    writePiece(report.where);
  }
  writePiece("\r\n- ");
  writePiece(report.message);
  writePiece("\r\n");
}

void writeIoReport(int number, StatementKind kind, std::string_view name) {
  // A fixed array on the stack instead of a std::string, so no heap storage is needed. "F", four
  // digits and the NUL take six of its eight bytes.
  char code[8];
  std::snprintf(code, sizeof code, "F%04d", number);
  writePiece("\r\n");
  writePiece("run-time error ");
  writePiece(code);
  writePiece(": ");
  writePiece(statementName(kind));
  writePiece("(");
  writePiece(name);
  writePiece(")\r\n- ");
  writePiece(ioMessage(number));
  writePiece("\r\n");
}
