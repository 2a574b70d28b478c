// Whole runs of the program: console, reports, exit status and every file
// left in the directory, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/fixtures.h"
#include "e2e/harness.h"

namespace {

using namespace e2e;

// Checks whole runs of the program by rows: the case builders pair the files and standard input of
// a run with the console text, error text, exit status and files expected afterwards, and
// expectRun takes them one at a time. The information and terminal tests also call runProgram
// themselves, and ask first whether the host can make such a run, so that they skip where it
// cannot. The expected TOWER.ASC shows how far a run came: the hours before a failure stay in it,
// and a refused answer leaves no such file.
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

// --help and --version on their own answer and touch nothing: no file is
// opened, an existing TOWER.ASC keeps its bytes, the console answer waiting
// on standard input is never read. With anything else beside them the
// command line is ignored and the run is the usual one.
TEST(WholeRun, InformationRequestsTouchNothing) {
  // TOWER.ASC is there beforehand with bytes no run would write, so a file merely opened for
  // writing and emptied would show as a difference.
  const FileSet inputs = {{"KVBMET.INP", kControl},
                          {"TOWER.MET", kUnstableRecord + kStableRecord},
                          {"TOWER.ASC", "kept as it was\n"}};
  // The answer "1" is supplied in each case: the rows whose words are ignored need it to reach
  // their ASCII output.
  auto withArguments = [&](std::vector<std::string> arguments) {
    RunSetup setup{inputs, "1\n"};
    setup.arguments = std::move(arguments);
    return setup;
  };
  const std::vector<RunCase> cases = {
      {"--version", withArguments({"--version"}), "towerflux 0.1.0\n", "", 0, inputs},
      {"--version with no input files at all", [] {
         // Built in place by a lambda called at once, because withArguments would bring the input
         // files along and this row must have none.
         RunSetup setup{{}, "1\n"};
         setup.arguments = {"--version"};
         return setup;
       }(), "towerflux 0.1.0\n", "", 0, {}},
      {"--version beside another word is ignored", withArguments({"--version", "x"}),
       kDialogue + "\r\n", "", 0,
       with(inputs, {{"TOWER.ASC", kUnstableLine + kStableLine}})},
      {"an unknown word is ignored", withArguments({"-v"}), kDialogue + "\r\n", "", 0,
       with(inputs, {{"TOWER.ASC", kUnstableLine + kStableLine}})},
  };
  for (const auto& c : cases) expectRun(c);

  RunSetup help = withArguments({"--help"});
  // GTEST_SKIP leaves the test here, after the rows above have already been run; only the direct
  // call to runProgram is given up.
  if (std::string lacking = missingFacility(help); !lacking.empty()) GTEST_SKIP() << lacking;
  RunOutcome outcome = runProgram(help);
  // The help text is checked by its first line and one option, so its wording may change; it must
  // hold no carriage return, unlike the console dialogue, whose lines end with CR LF.
  EXPECT_TRUE(outcome.output.starts_with("Usage: towerflux\n")) << outcome.output;
  EXPECT_NE(outcome.output.find("  --version "), std::string::npos);
  EXPECT_EQ(outcome.output.find('\r'), std::string::npos);
  EXPECT_EQ(outcome.errors, "");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.files, inputs);
}

// Hours that print a caution or stop the run. Each failing hour follows one that succeeds, so the
// rows also show that finished lines are kept.
std::vector<RunCase> hourCases() {
  const std::string zeroWinds =
      "182 15  300.00     .00  299.00  123.00     .00  298.50  301.00\r\n";
  const FileSet cautionInputs = {{"KVBMET.INP", kControl},
                                 {"TOWER.MET", kUnstableRecord + kCautionRecord}};
  // A good record follows the failing one, and its line is missing from the expected file: the run
  // stops at the failure and does not skip the hour.
  const FileSet zeroWindInputs = {
      {"KVBMET.INP", kControl},
      {"TOWER.MET", kUnstableRecord + kStableRecord + zeroWinds + kStableRecord}};
  const std::string negativeRoughness =
      "-0.01  2.0  10.0  20.0\r\n1 2 3 4 5 6 7\r\n(2I3,7F8.2)\r\n";
  // The stable hour comes first because it still succeeds with this Z0; the logarithm fails only
  // in the unstable hour after it.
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

// Each row makes one step of the hourly computation fail, after a stable
// hour where the inputs allow one: the report, its status, and the hours
// before it in the output file.
std::vector<RunCase> arithmeticFailureCases() {
  const std::string slots = "1 2 3 4 5 6 7\r\n(2I3,7F8.2)\r\n";
  auto row = [&](std::string name, std::string heights, std::string records,
                 std::string errors, int status, std::string ascii) {
    // The rows differ in the heights line and the records; slots and format stay the same. An
    // empty ascii still means that TOWER.ASC exists, with no line in it, since the failure came in
    // the first hour.
    FileSet inputs = {{"KVBMET.INP", heights + "\r\n" + slots}, {"TOWER.MET", records}};
    return RunCase{std::move(name), {inputs, "1\n"}, kDialogue + "\r\n", std::move(errors),
                   status, with(inputs, {{"TOWER.ASC", std::move(ascii)}})};
  };
  // The three floating-point reports pair with exit statuses of 128 plus the last digit of their
  // code: M6103 gives 131, M6101 gives 129, M6104 gives 132. The DOMAIN reports below end with
  // status 1.
  const std::string divide =
      "\r\nrun-time error M6103: MATH\r\n- floating-point error: divide by 0\r\n";
  const std::string invalid =
      "\r\nrun-time error M6101: MATH\r\n- floating-point error: invalid\r\n";
  const std::string overflow =
      "\r\nrun-time error M6104: MATH\r\n- floating-point error: overflow\r\n";
  auto domain = [](const std::string& function) {
    return "\r\nrun-time error M6201: MATH\r\n- " + function + ": DOMAIN error\r\n";
  };
  // Of the stable hour's line only THB12 depends on Z1 and Z2. The values expected below fit
  // 288.25 + 0.0049 * (Z1 + Z2): heights 2 and 10 give 288.309, 2 and 2 give 288.270. The argument
  // must be seven characters long to keep the ten-column field.
  auto stableLine = [](const std::string& THB12) {
    return "  182    2      .500     1.250   " + THB12 + "   287.848      .035      .000\r\n";
  };
  const std::string S = kStableRecord;
  // The gradient is the TH3 - TH0 difference over Z3, so Z3 = 0 fails even in a stable hour and
  // leaves no line. With T3 = T0 the numerator is zero too, hence "invalid" instead of "divide by
  // 0". In the last row 100 / 1E-38 is about 1E40, beyond the 3.4E38 of a 32-bit real.
  return {
      row("Z3 = 0 divides by zero in every hour", "0.01 2.0 10.0 0.0", S, divide, 131, ""),
      row("Z3 = 0 with T3 = T0 is 0/0", "0.01 2.0 10.0 0.0",
          "182  2  288.00    1.00  288.50     .50    1.25  288.00  288.00\r\n", invalid, 129, ""),
      row("Z2 = Z1 in an unstable hour", "0.01 2.0 2.0 20.0", S + kUnstableRecord, divide, 131,
          stableLine("288.270")),
      row("a mean temperature of zero in an unstable hour", "0.01 2.0 10.0 20.0",
          S + "182 14    1.00    3.00   -1.00  123.00    4.00  298.50  301.00\r\n", divide, 131,
          stableLine("288.309")),
      row("Z1 = 0 with equal winds", "0.01 0.0 10.0 20.0",
          S + "182 14  300.00    3.00  299.00  123.00    3.00  298.50  301.00\r\n", divide, 131,
          stableLine("288.299")),
      row("Z1 Z2 negative", "0.01 -2.0 10.0 20.0", S + kUnstableRecord, domain("sqrt"), 1,
          stableLine("288.289")),
      row("negative temperatures make a negative power base", "0.01 2.0 10.0 20.0",
          S + "182 14 -300.00    3.00 -301.00  123.00    4.00  298.50  301.00\r\n",
          domain("** "), 1, stableLine("288.309")),
      row("Z0 = 0 divides by zero", "0.0 2.0 10.0 20.0", S + kUnstableRecord, divide, 131,
          stableLine("288.309")),
      row("a gradient too large for a 32-bit real", "0.01 2.0 10.0 1E-38",
          "182  2  288.00    1.00  288.50     .50    1.25  300.00  200.00\r\n", overflow, 132,
          ""),
  };
}

TEST(WholeRun, ArithmeticFailures) {
  for (const auto& c : arithmeticFailureCases()) expectRun(c);
}

TEST(WholeRun, Hours) {
  for (const auto& c : hourCases()) expectRun(c);
}

// Under a terminal on both sides console input and output share one line:
// the open prompt line is closed before the answer is read. The bytes on
// standard output are those of a redirected run.
TEST(WholeRun, TerminalGivesTheSameConsoleBytes) {
  if (!posixFacilities()) GTEST_SKIP() << "no pseudo-terminal on this host";
  // The caution hour makes the program write to the console after the answer too, so both sides of
  // the read are compared.
  const FileSet inputs = {{"KVBMET.INP", kControl},
                          {"TOWER.MET", kUnstableRecord + kCautionRecord}};
  RunSetup setup{inputs, "1\n"};
  setup.terminal = true;
  RunOutcome outcome = runProgram(setup);
  EXPECT_EQ(outcome.output, kDialogue + "\r\n" + kCautionText + "\r\n");
  EXPECT_EQ(outcome.errors, "");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.files, with(inputs, {{"TOWER.ASC", kUnstableLine + kCautionLine}}));
}

}  // namespace
