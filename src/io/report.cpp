// Wording and writing of run-time reports.
#include "io/report.h"

#include <array>
#include <cstdio>

#include "io/platform.h"

namespace {

// Maps error numbers, statement kinds and fault codes to fixed texts and assembles them into
// run-time reports. The raise functions fill a RunReport and throw it, so control leaves the
// failing statement at once. One template, reportPieces, sets the layout for both reportText,
// which gathers the pieces in a string, and writeReport, which sends each to the standard error
// stream. writeIoReport spells out the same layout by itself from fixed texts and a small stack
// buffer, so a change to the layout has to be made in both places.
struct IoMessage {
  IoError number;
  std::string_view text;
};

// Searched from the top by ioMessage. A number without a row yields an empty message and no
// compile error, so a new IoError needs its row here.
constexpr IoMessage kIoMessages[] = {
    {IoError::IntegerOverflow, "INTEGER overflow on input"},
    {IoError::InvalidInteger, "invalid INTEGER"},
    {IoError::RealIndefinite, "REAL indefinite ( uninitialized or previous error )"},
    {IoError::InvalidReal, "invalid REAL"},
    {IoError::RealOverflow, "REAL math overflow"},
    {IoError::CharacterFieldExpected, "A edit descriptor expected for CHARACTER"},
    {IoError::RealFieldExpected, "E, F, D, or G edit descriptor expected for REAL"},
    {IoError::IntegerFieldExpected, "I edit descriptor expected for INTEGER"},
    {IoError::MultipleRadix, "multiple radix specifiers"},
    {IoError::IllegalRadix, "illegal radix specifier"},
    {IoError::TerminalOverflow, "terminal buffer overflow"},
    // Never raised: a comma ends a numeric field also after a move to the
    // left. The number keeps its text so that it never takes another meaning.
    {IoError::CommaAfterLeftMove, "comma delimiter disabled after left repositioning"},
    {IoError::AccessNotAllowed, "access not allowed"},
    {IoError::FileNotFound, "file not found"},
    {IoError::TooManyOpenFiles, "too many open files"},
    {IoError::ReadOnly, "file read-only or locked against writing"},
    {IoError::DeviceFull, "no space left on device"},
    {IoError::WriteFault, "write fault on device"},
    {IoError::ReadRefused, "file not open for reading or file locked"},
    {IoError::EndOfFile, "end of file encountered"},
    {IoError::RepeatNotPositive, "positive integer expected in repeat field"},
    {IoError::MultipleRepeat, "multiple repeat field"},
    {IoError::InvalidNumber, "invalid number in input"},
    {IoError::BadOutputForm, "output form must be 1 or 2"},
    {IoError::BadColumnSlot, "column slot must lie between 1 and 7"},
    {IoError::LiteralOnInput, "H or apostrophe edit descriptor illegal on input"},
    {IoError::BadHexCharacter, "illegal character in hexadecimal input"},
    {IoError::NoHeapSpace, "heap space limit exceeded"},
    {IoError::FormatIntegerExpected, "integer expected in format"},
    {IoError::FormatLeftParenthesis, "initial left parenthesis expected in format"},
    {IoError::FormatPositiveInteger, "positive integer expected in format"},
    {IoError::FormatRepeatNotAllowed, "repeat count on nonrepeatable descriptor"},
    {IoError::FormatCountExpected, "integer expected preceding H, X, or P edit descriptor"},
    {IoError::FormatBlankControl, "N or Z expected after B in format"},
    {IoError::FormatNestingLimit, "format nesting limit exceeded"},
    {IoError::FormatPointExpected, "'.' expected in format"},
    {IoError::FormatEndUnexpected, "unexpected end of format"},
    {IoError::FormatCharacterUnexpected, "unexpected character in format"},
    {IoError::FormatDigitsExceedWidth, "M field exceeds W field in I edit descriptor"},
    {IoError::FormatIntegerOutOfRange, "integer out of range in format"},
};

// Indexed directly by the xx of raiseFloatingPointException: entry 3 is "divide by 0", entry 4
// "overflow". The empty texts at 0 and 9 hold their places, so removing one would shift the
// wording of the later numbers.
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
  // Reached only by a value outside the four kinds. With no default label, a compiler can warn
  // when a new kind is left out of the switch.
  return "";
}

// Pads with a zero, so 3 becomes "03" and the code built from it keeps its width: "M6103".
std::string twoDigits(int value) {
  char text[4];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

void writePiece(std::string_view piece) {
  platform::writeSome(platform::kStandardError, piece.data(), piece.size());
}

// The pieces of a report in the order they reach the standard error stream,
// each of them one write there.
template <typename Piece>
void reportPieces(const RunReport& report, Piece piece) {
  // For a missing file at OPEN the pieces join to CR LF, "run-time error F6416: OPEN(TOWER.MET)",
  // CR LF, "- file not found", CR LF. The leading CR LF puts the report on a fresh line even when
  // other text was left unfinished there.
  piece("\r\n");
  piece("run-time error ");
  piece(report.code);
  // An empty where also drops its colon, so the code is followed directly by the line end.
  if (!report.where.empty()) {
    piece(": ");
    piece(report.where);
  }
  piece("\r\n- ");
  piece(report.message);
  piece("\r\n");
}

}  // namespace

std::string_view ioMessage(IoError number) {
  for (const auto& m : kIoMessages)
    if (m.number == number) return m.text;
  return "";
}

RunReport ioReport(IoError number, StatementKind kind, std::string_view name) {
  RunReport report;
  report.code = "F";
  report.code += std::to_string(static_cast<int>(number));
  report.error = number;
  // Builds the statement and its connection as "READ(TOWER.MET)"; the number is also kept in
  // error, so a catcher can test it without parsing the code.
  report.where.append(statementName(kind)).append("(").append(name).append(")");
  report.message = std::string(ioMessage(number));
  report.exitStatus = 1;
  return report;
}

void raiseIoFailure(IoError number, StatementKind kind, std::string_view name) {
  throw ioReport(number, kind, name);
}

void raiseMathFailure(std::string_view function, int kind) {
  // Indexed by kind, with empty texts keeping the places of 0 and 4. Kind 1 with "log" gives the
  // code "M6201" and the message "log: DOMAIN error".
  static constexpr std::string_view kKindTexts[] = {
      "", ": DOMAIN error", ": SING error", ": OVERFLOW error", "",
      ": TLOSS error"};
  RunReport report;
  report.code = "M620";
  // Adds exactly one digit, so kind must stay a single digit as well as a valid index of the table
  // above.
  report.code += static_cast<char>('0' + kind);
  report.where = "MATH";
  report.message = std::string(function) + std::string(kKindTexts[kind]);
  report.exitStatus = 1;
  throw report;
}

void raiseFloatingPointException(int xx) {
  RunReport report;
  report.code = "M61" + twoDigits(xx);
  report.where = "MATH";
  report.message = "floating-point error: " + std::string(kFloatingPointTexts[xx]);
  // The exit status carries the exception number: a divide by 0, xx 3, ends with 131, where the
  // other reports built here end with 1.
  report.exitStatus = 128 + xx;
  throw report;
}

std::string reportText(const RunReport& report) {
  std::string text;
  reportPieces(report, [&](std::string_view piece) { text += piece; });
  return text;
}

// The same parts as reportText but without any CR LF, for places where a report must fit on a
// single line.
std::string reportLine(const RunReport& report) {
  std::string text = "run-time error " + report.code;
  if (!report.where.empty()) text += ": " + report.where;
  return text + " - " + report.message;
}

void writeReport(const RunReport& report) { reportPieces(report, writePiece); }

void writeIoReport(IoError number, StatementKind kind, std::string_view name) {
  // Room for "F", four digits and the closing zero, with two bytes to spare. It lives on the stack
  // because a std::string might need storage that is no longer there.
  char code[8];
  std::snprintf(code, sizeof code, "F%04d", static_cast<int>(number));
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
