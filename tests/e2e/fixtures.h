// Inputs, expected bytes and the row type shared by the whole-run tables.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "e2e/harness.h"

namespace e2e {

inline const std::string kControl =
    "0.01  2.0  10.0  20.0\r\n"
    "1 2 3 4 5 6 7\r\n"
    "(2I3,7F8.2)\r\n";

// The worked unstable hour and a stable hour, in the columns of (2I3,7F8.2).
inline const std::string kUnstableRecord =
    "182 14  300.00    3.00  299.00  123.00    4.00  298.50  301.00\r\n";
inline const std::string kStableRecord =
    "182  2  288.00    1.00  288.50     .50    1.25  288.00  287.50\r\n";
inline const std::string kUnstableLine =
    "  182   14   123.000     4.000   299.559   299.848     -.115   145.698\r\n";
inline const std::string kStableLine =
    "  182    2      .500     1.250   288.309   287.848      .035      .000\r\n";

// An hour whose heat flux is above 400 W/m2, its line and its caution text.
inline const std::string kCautionRecord =
    "183 13  300.00    5.00  297.00    1.00    7.00  296.00  302.00\r\n";
inline const std::string kCautionLine =
    "  183   13     1.000     7.000   298.559   299.098     -.290   699.769\r\n";
inline const std::string kCautionText =
    "CAUTION:  HO > 400 W/M^2 ON DAY 183 HOUR 13HO =    699.769  CHECK TEMPERATURES.";

inline const std::string kDialogue =
    "Form of output data: \r\n  1 = ASCII \r\n  2 = BINARY\r\nEnter 1 or 2: ";

inline std::string report(const std::string& code, const std::string& where,
                          const std::string& message) {
  return "\r\nrun-time error " + code + ": " + where + "\r\n- " + message + "\r\n";
}

struct RunCase {
  std::string name;
  RunSetup setup;
  std::string output;
  std::string errors;
  int status;
  FileSet files;  // every file after the run, inputs included
};

inline FileSet with(FileSet files, const FileSet& more) {
  for (const auto& [name, bytes] : more) files[name] = bytes;
  return files;
}

inline void expectRun(const RunCase& c) {
  SCOPED_TRACE(c.name);
  if (std::string lacking = missingFacility(c.setup); !lacking.empty())
    GTEST_SKIP() << c.name << ": needs " << lacking;
  RunOutcome outcome = runProgram(c.setup);
  EXPECT_EQ(outcome.output, c.output);
  EXPECT_EQ(outcome.errors, c.errors);
  EXPECT_EQ(outcome.status, c.status);
  EXPECT_EQ(outcome.files, c.files);
}

inline std::string repeat(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

}  // namespace e2e
