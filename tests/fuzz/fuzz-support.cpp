// Shared pieces of the fuzz targets.
#include "fuzz-support.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "write/fixed-field-reference.h"

namespace fuzz {

namespace {

// One row of the report table: the number is what follows the F in an I/O report's code, so F6501
// is looked up as 6501.
struct TabledMessage {
  int number;
  std::string_view text;
};

// Written out here from the report table rather than taken from the
// program, so that a changed wording is a finding.
constexpr TabledMessage kTable[] = {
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
    {6500, "file not open for reading or file locked"},
    {6501, "end of file encountered"},
    {6502, "positive integer expected in repeat field"},
    {6503, "multiple repeat field"},
    {6504, "invalid number in input"},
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
    // The program's own checks of the console answer and the column slots.
    {6505, "output form must be 1 or 2"},
    {6506, "column slot must lie between 1 and 7"},
};

// Builds the detail text shown with a finding, for example "F6501 [READ(CON)] end of file
// encountered status 1".
std::string describe(const RunReport& report) {
  return report.code + " [" + report.where + "] " + report.message + " status " +
         std::to_string(report.exitStatus);
}

// Runs as an exit handler, so removal errors go into an ignored error code instead of being
// thrown; an exception leaving the handler would terminate the process.
void removeScratch() {
  std::error_code ignored;
  std::filesystem::remove_all(scratchDirectory(), ignored);
}

}  // namespace

void brokenInvariant(std::string_view what, std::string_view detail) {
  // The views need not end in NUL, so each is printed with its length as the precision.
  std::fprintf(stderr, "\n*** broken invariant: %.*s\n", static_cast<int>(what.size()),
               what.data());
  if (!detail.empty())
    std::fprintf(stderr, "*** %.*s\n", static_cast<int>(detail.size()), detail.data());
  // abort skips the exit handlers, so removeScratch does not run and the scratch files stay behind
  // after a finding.
  std::abort();
}

const std::string& scratchDirectory() {
  // Kept for the life of the process: the removal at exit still needs it.
  static const std::string& directory = *new std::string([] {
    std::filesystem::path base = std::filesystem::exists("/dev/shm")
                                     ? std::filesystem::path("/dev/shm")
                                     : std::filesystem::temp_directory_path();
    // The process id keeps fuzz processes running side by side apart: process 4321 works in
    // towerflux-fuzz-4321.
    std::string path = (base / ("towerflux-fuzz-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(path);
    // Registered inside the one-time initializer, so the handler is added once, and only after the
    // directory has been created.
    std::atexit(removeScratch);
    return path;
  }());
  return directory;
}

std::string writeScratchFile(std::string_view name, std::string_view bytes) {
  std::string path = scratchDirectory() + "/" + std::string(name);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffered bytes, so a failed flush shows only afterwards. The check below
  // therefore covers opening, writing and closing together.
  out.close();
  require(static_cast<bool>(out), "scratch file written", path);
  return path;
}

std::string_view tabledIoMessage(int number) {
  // An empty result means "not in the table" to requireTabledReport, so no row may have an empty
  // text.
  for (const auto& entry : kTable)
    if (entry.number == number) return entry.text;
  return {};
}

int requireIoReport(const RunReport& report, std::initializer_list<int> numbers,
                    std::string_view where) {
  const std::string detail = describe(report);
  // Checked before the number is parsed, since the parse skips the first character of the code.
  require(report.code.size() == 5 && report.code[0] == 'F', "I/O report code", detail);
  const int number = std::atoi(report.code.c_str() + 1);
  bool listed = false;
  for (int n : numbers) listed = listed || n == number;
  require(listed, "report number expected for this statement", detail);
  require(report.where == where, "report names the statement and connection", detail);
  // A number the caller lists but the table lacks fails here for any report with a message,
  // because the lookup then gives an empty text.
  require(report.message == tabledIoMessage(number), "report message as tabled", detail);
  require(report.exitStatus == 1, "I/O report status 1", detail);
  return number;
}

// Sorts the report by its code: F for input/output, the M620 prefix for mathematics functions, and
// otherwise an exact match with a floating-point row. Each branch returns once its checks hold, so
// reaching the end is itself a finding.
void requireTabledReport(const RunReport& report) {
  const std::string detail = describe(report);
  require(report.code.size() == 5, "report code of five characters", detail);
  if (report.code[0] == 'F') {
    const int number = std::atoi(report.code.c_str() + 1);
    require(!tabledIoMessage(number).empty(), "I/O report in the table", detail);
    require(report.message == tabledIoMessage(number), "report message as tabled", detail);
    require(report.exitStatus == 1, "I/O report status 1", detail);
    const std::string_view w = report.where;
    // Only the shape of the place is checked, a known statement with something in parentheses;
    // requireIoReport compares the whole text, connection included.
    const bool named = w.ends_with(")") &&
                       (w.starts_with("OPEN(") || w.starts_with("READ(") ||
                        w.starts_with("WRITE(") || w.starts_with("CLOSE("));
    require(named, "I/O report names a statement and connection", detail);
    return;
  }
  require(report.where == "MATH", "arithmetic report names MATH", detail);
  if (report.code.starts_with("M620")) {
    static constexpr std::string_view kAllowed[] = {
        "log: DOMAIN error", "log: SING error", "sqrt: DOMAIN error", "** : DOMAIN error"};
    bool listed = false;
    for (auto m : kAllowed) listed = listed || report.message == m;
    require(listed, "mathematics function report in the table", detail);
    // The last digit must agree with the text: "log: SING error" goes with M6202, the three DOMAIN
    // texts with M6201.
    require(report.code[4] == (report.message.find("SING") != std::string::npos ? '2' : '1'),
            "mathematics kind digit matches its text", detail);
    require(report.exitStatus == 1, "mathematics report status 1", detail);
    return;
  }
  struct FloatingPoint {
    std::string_view code, text;
    int status;
  };
  // Code, text and status are tied together by row, so M6103 with status 132 is a finding even
  // though both values occur in the table.
  static constexpr FloatingPoint kFloatingPoint[] = {
      {"M6101", "floating-point error: invalid", 129},
      {"M6103", "floating-point error: divide by 0", 131},
      {"M6104", "floating-point error: overflow", 132},
  };
  for (const auto& f : kFloatingPoint) {
    if (report.code == f.code) {
      require(report.message == f.text, "floating-point report text", detail);
      require(report.exitStatus == f.status, "floating-point report status", detail);
      return;
    }
  }
  brokenInvariant("report in the table", detail);
}

std::string expectedFixedField(float x, int w, int d) {
  if (std::isfinite(x)) return referenceField(x, w, d);
  std::uint32_t bits;
  // The bits are copied out because comparing floats cannot tell one NaN from another.
  std::memcpy(&bits, &x, sizeof bits);
  std::string name;
  // The mask drops the sign, so both infinities give the same text, without a minus.
  if ((bits & 0x7FFFFFFFu) == 0x7F800000u) {
    name = "1#INF";
  } else if (bits == 0xFFC00000u) {
    name = "1#IND";  // the indefinite value the arithmetic itself produces
  } else {
    name = "1#NAN";
  }
  const auto width = static_cast<std::size_t>(w);
  // Here d plays no part. With w = 10 an infinity gives "1#INF....."; with w = 3 the name is cut
  // to "1#I".
  if (name.size() >= width) return name.substr(0, width);
  return name + std::string(width - name.size(), '.');
}

std::string expectedIntegerField(std::int32_t value, int w) {
  const std::string digits = std::to_string(static_cast<long long>(value));
  const auto width = static_cast<std::size_t>(w);
  // A minus sign counts towards the width: -12 fits a width of 3 but gives "**" in a width of 2,
  // while 5 in a width of 3 becomes two blanks and the digit.
  if (digits.size() > width) return std::string(width, '*');
  return std::string(width - digits.size(), ' ') + digits;
}

std::string delivered(std::string_view file) {
  // The closing run is trimmed before the LF test; otherwise "a", LF, Ctrl-Z would seem to lack
  // its LF and gain a second one. Ctrl-Z or NUL bytes followed by other data are kept.
  std::size_t end = file.size();
  while (end > 0 && (file[end - 1] == '\x1a' || file[end - 1] == '\0')) --end;
  std::string bytes(file.substr(0, end));
  // A file that is empty, or holds nothing but Ctrl-Z and NUL bytes, stays empty and gains no LF,
  // so it delivers no record.
  if (!bytes.empty() && bytes.back() != '\n') bytes += '\n';
  return bytes;
}

}  // namespace fuzz
