// Whole runs of the program: console, reports, exit status and every file
// left in the directory, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/harness.h"

namespace {

const std::string kControl =
    "0.01  2.0  10.0  20.0\r\n"
    "1 2 3 4 5 6 7\r\n"
    "(2I3,7F8.2)\r\n";

// The worked unstable hour and a stable hour, in the columns of (2I3,7F8.2).
const std::string kUnstableRecord =
    "182 14  300.00    3.00  299.00  123.00    4.00  298.50  301.00\r\n";
const std::string kStableRecord =
    "182  2  288.00    1.00  288.50     .50    1.25  288.00  287.50\r\n";
const std::string kUnstableLine =
    "  182   14   123.000     4.000   299.559   299.848     -.115   145.698\r\n";
const std::string kStableLine =
    "  182    2      .500     1.250   288.309   287.848      .035      .000\r\n";

const std::string kDialogue =
    "Form of output data: \r\n  1 = ASCII \r\n  2 = BINARY\r\nEnter 1 or 2: ";

std::string report(const std::string& code, const std::string& where,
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

FileSet with(FileSet files, const FileSet& more) {
  for (const auto& [name, bytes] : more) files[name] = bytes;
  return files;
}

void expectRun(const RunCase& c) {
  SCOPED_TRACE(c.name);
  if (std::string lacking = missingFacility(c.setup); !lacking.empty())
    GTEST_SKIP() << c.name << ": needs " << lacking;
  RunOutcome outcome = runProgram(c.setup);
  EXPECT_EQ(outcome.output, c.output);
  EXPECT_EQ(outcome.errors, c.errors);
  EXPECT_EQ(outcome.status, c.status);
  EXPECT_EQ(outcome.files, c.files);
}

std::vector<RunCase> driverCases() {
  const FileSet inputs = {{"KVBMET.INP", kControl},
                          {"TOWER.MET", kUnstableRecord + kStableRecord}};
  return {
      {"missing control file: nothing shown, nothing created",
       {{{"TOWER.MET", kUnstableRecord}}, "1\n"},
       "",
       report("F6416", "OPEN(KVBMET.INP)", "file not found"),
       1,
       {{"TOWER.MET", kUnstableRecord}}},
      {"missing tower data file",
       {{{"KVBMET.INP", kControl}}, "1\n"},
       "",
       report("F6416", "OPEN(TOWER.MET)", "file not found"),
       1,
       {{"KVBMET.INP", kControl}}},
      {"ASCII run of an unstable and a stable hour",
       {inputs, "1\n"},
       kDialogue + "\r\n",
       "",
       0,
       with(inputs, {{"TOWER.ASC", kUnstableLine + kStableLine}})},
      {"a letter as the answer",
       {inputs, "x\n"},
       kDialogue + "\r\n",
       report("F6101", "READ(CON)", "invalid INTEGER"),
       1,
       inputs},
      {"standard input at its end",
       {inputs, ""},
       kDialogue + "\r\n",
       report("F6501", "READ(CON)", "end of file encountered"),
       1,
       inputs},
      {"an answer other than 1 or 2 is refused before any output file",
       {inputs, "3\n"},
       kDialogue + "\r\n",
       report("F6505", "READ(CON)", "output form must be 1 or 2"),
       1,
       inputs},
      {"a null answer is refused too",
       {inputs, ",5\n"},
       kDialogue + "\r\n",
       report("F6505", "READ(CON)", "output form must be 1 or 2"),
       1,
       inputs},
  };
}

TEST(WholeRun, Driver) {
  for (const auto& c : driverCases()) expectRun(c);
}

const std::string kCautionRecord =
    "183 13  300.00    5.00  297.00    1.00    7.00  296.00  302.00\r\n";
const std::string kCautionLine =
    "  183   13     1.000     7.000   298.559   299.098     -.290   699.769\r\n";
const std::string kCautionText =
    "CAUTION:  HO > 400 W/M^2 ON DAY 183 HOUR 13HO =    699.769  CHECK TEMPERATURES.";

std::vector<RunCase> hourCases() {
  const std::string zeroWinds =
      "182 15  300.00     .00  299.00  123.00     .00  298.50  301.00\r\n";
  const FileSet cautionInputs = {{"KVBMET.INP", kControl},
                                 {"TOWER.MET", kUnstableRecord + kCautionRecord}};
  const FileSet zeroWindInputs = {
      {"KVBMET.INP", kControl},
      {"TOWER.MET", kUnstableRecord + kStableRecord + zeroWinds + kStableRecord}};
  const std::string negativeRoughness =
      "-0.01  2.0  10.0  20.0\r\n1 2 3 4 5 6 7\r\n(2I3,7F8.2)\r\n";
  const FileSet logInputs = {{"KVBMET.INP", negativeRoughness},
                             {"TOWER.MET", kStableRecord + kUnstableRecord}};
  return {
      {"a caution line comes before its hour's record",
       {cautionInputs, "1\n"},
       kDialogue + "\r\n" + kCautionText + "\r\n",
       "",
       0,
       with(cautionInputs, {{"TOWER.ASC", kUnstableLine + kCautionLine}})},
      {"equal winds of zero divide by zero; the earlier hours stay",
       {zeroWindInputs, "1\n"},
       kDialogue + "\r\n",
       "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by 0\r\n",
       131,
       with(zeroWindInputs, {{"TOWER.ASC", kUnstableLine + kStableLine}})},
      {"a negative roughness length takes the log of a negative number",
       {logInputs, "1\n"},
       kDialogue + "\r\n",
       "\r\nrun-time error M6201: MATH\r\n- log: DOMAIN error\r\n",
       1,
       with(logInputs, {{"TOWER.ASC", kStableLine}})},
  };
}

TEST(WholeRun, Hours) {
  for (const auto& c : hourCases()) expectRun(c);
}

// Under a terminal on both sides console input and output share one line:
// the open prompt line is closed before the answer is read. The bytes on
// standard output are those of a redirected run.
TEST(WholeRun, TerminalGivesTheSameConsoleBytes) {
  const FileSet inputs = {{"KVBMET.INP", kControl},
                          {"TOWER.MET", kUnstableRecord + kCautionRecord}};
  RunSetup setup{inputs, "1\n"};
  setup.terminal = true;
  if (std::string lacking = missingFacility(setup); !lacking.empty())
    GTEST_SKIP() << "needs " << lacking;
  RunOutcome outcome = runProgram(setup);
  EXPECT_EQ(outcome.output, kDialogue + "\r\n" + kCautionText + "\r\n");
  EXPECT_EQ(outcome.errors, "");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.files, with(inputs, {{"TOWER.ASC", kUnstableLine + kCautionLine}}));
}

}  // namespace
