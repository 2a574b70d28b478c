// Whole runs about the input files and the two output files: how the control
// data and the tower records are read, and what each output file holds after
// every kind of run.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "e2e/fixtures.h"
#include "e2e/harness.h"
#include "flux/hour.h"
#include "flux/worked-hour.h"

namespace {

using namespace e2e;

// Runs the program on tables of cases and compares what is left afterwards: console text, error
// text, exit status and the bytes of each file in the run directory. Small builders turn short
// descriptions into RunCase rows, which the table tests hand to expectRun. Tests that need a
// terminal or a read-only file call runProgram themselves, after checking that the host allows it.
// Because the whole directory is compared, a row must list its unchanged inputs too. ASCII
// expectations are fixed text, while binary ones are laid out here from hours that computeHour
// returns.
const std::string kBase = kUnstableLine + kStableLine;

RunCase asciiRun(std::string name, FileSet inputs, std::string output, std::string errors,
                 int status, FileSet files) {
  // The console answer 1 selects the ASCII output. The caller's files must hold the complete
  // expected directory, since nothing is added to them here.
  return {std::move(name), {std::move(inputs), "1\n"}, std::move(output),
          std::move(errors), status, std::move(files)};
}

// Control files and tower records that read as the base inputs do.
std::vector<RunCase> inputCases() {
  // The unstable hour comes first, in the same order as the lines of kBase; swapping them would
  // break the rows built from it.
  const std::string records = kUnstableRecord + kStableRecord;
  // Each row made here expects the same two lines, kBase, so only the spelling of the control file
  // or the records may vary, never the values they carry.
  auto same = [&](std::string name, std::string control, std::string tower) {
    FileSet inputs = {{"KVBMET.INP", control}, {"TOWER.MET", tower}};
    return asciiRun(std::move(name), inputs, kDialogue + "\r\n", "", 0,
                    with(inputs, {{"TOWER.ASC", kBase}}));
  };
  // Slots 3 4 1 7 2 6 5: T1 is the third value, U1 the fourth, and so on.
  const std::string permuted =
      "182 14  299.00    4.00  300.00    3.00  301.00  298.50  123.00\r\n"
      "182  2  288.50    1.25  288.00    1.00  287.50  288.00     .50\r\n";
  // Drops the two bytes CR LF, so the file ends directly after the last digit of the stable
  // record.
  const std::string withoutLastLineEnd = records.substr(0, records.size() - 2);
  // The format proper takes 11 columns and 69 blanks fill the line to column 80, so (I9) starts in
  // column 81 and must have no effect.
  const std::string longFormat = "(2I3,7F8.2)" + std::string(69, ' ') + "(I9)";
  // 1X goes one column right and TL1 one column back, so a pass moves nothing and reads nothing,
  // however often it is repeated.
  std::string nestedMoves = "1X,TL1";
  // Each turn wraps the group in another 15 passes. Fifteen turns make 15^15, about 4.4e17 passes,
  // so the row can only finish if the program does not step through them one by one.
  for (int depth = 0; depth < 15; ++depth) nestedMoves = "15(" + nestedMoves + ")";
  // The rows differ in line ends, separators, slot order and format, not in data. In the last one
  // the commas end fields early: "182," fills only part of its I5 field, and the points written in
  // the data outweigh the .0 of F10.0.
  return {
      same("the example control file", kControl, records),
      same("heights over two lines and a fifth height ignored",
           "0.01 2.0\r\n10.0 20.0 99.0\r\n1 2 3 4 5 6 7\r\n(2I3,7F8.2)\r\n", records),
      same("comma-separated heights, tab-separated slots",
           "0.01,2.0,10.0,20.0\n1\t2\t3\t4\t5\t6\t7\n(2I3,7F8.2)\n", records),
      same("permuted slots", "0.01 2.0 10.0 20.0\r\n3 4 1 7 2 6 5\r\n(2I3,7F8.2)\r\n",
           permuted),
      same("a last record without its line end", kControl, withoutLastLineEnd),
      same("LF line ends and a trailing Ctrl-Z", kControl,
           "182 14  300.00    3.00  299.00  123.00    4.00  298.50  301.00\n"
           "182  2  288.00    1.00  288.50     .50    1.25  288.00  287.50\n\x1a"),
      same("a format line is cut after column 80", "0.01 2.0 10.0 20.0\r\n1 2 3 4 5 6 7\r\n" +
                                                        longFormat + "\r\n",
           records),
      same("a group of moves repeated a billion billion times after the values",
           "0.01 2.0 10.0 20.0\r\n1 2 3 4 5 6 7\r\n(2I3,7F8.2,999999999(999999999(1X,TL1)))\r\n",
           records),
      same("groups of moves of fifteen passes each, nested fifteen deep, after the values",
           "0.01 2.0 10.0 20.0\r\n1 2 3 4 5 6 7\r\n(2I3,7F8.2," + nestedMoves + ")\r\n", records),
      same("comma-separated records with wide fields",
           "0.01 2.0 10.0 20.0\r\n1 2 3 4 5 6 7\r\n(2I5,7F10.0)\r\n",
           "182,14,300.00,3.00,299.00,123.00,4.00,298.50,301.00\r\n"
           "182,2,288.00,1.00,288.50,.50,1.25,288.00,287.50\r\n"),
  };
}

// A row that the host cannot run makes expectRun return early, but the loop still goes on to the
// next row.
TEST(WholeRunInputs, ReadLikeTheExample) {
  for (const auto& c : inputCases()) expectRun(c);
}

std::vector<RunCase> inputValueCases() {
  // TOWER.ASC is expected after each of these runs, even when reading the control file fails. It
  // then holds the lines finished before the failure, or nothing.
  auto run = [](std::string name, std::string control, std::string tower, std::string errors,
                int status, std::string ascii) {
    FileSet inputs = {{"KVBMET.INP", control}, {"TOWER.MET", tower}};
    return asciiRun(std::move(name), inputs, kDialogue + "\r\n", std::move(errors), status,
                    with(inputs, {{"TOWER.ASC", std::move(ascii)}}));
  };
  // The second and third control lines, for the rows that vary only the line of heights.
  const std::string slots = "1 2 3 4 5 6 7\r\n(2I3,7F8.2)\r\n";
  // Some rows turn on exact columns. With 70 blanks after "(2I3," the closing parenthesis falls in
  // column 81 and is cut off. With slots 1 2 3 4 5 3 1 the highest slot is 5, so five values are
  // enough: the sixth quantity takes the third value, 288.50, and the seventh the first, 288.00. A
  // bad format line is reported against TOWER.MET, because the format is first used there. The
  // short record "182 14" reads its absent values as zero.
  return {
      run("a repeat count gives all four heights 1.5", "4*1.5\r\n" + slots,
          kStableRecord + "182 14\r\n", "", 0,
          "  182    2      .500     1.250   288.265   287.757      .343      .000\r\n"
          "  182   14      .000      .000      .015      .007      .010      .000\r\n"),
      run("slots up to 5 read five values per record",
          "0.01 2.0 10.0 20.0\r\n1 2 3 4 5 3 1\r\n(2I3,7F8.2)\r\n",
          "182  2  288.00    1.00  288.50     .50    1.25\r\n", "", 0,
          "  182    2      .500     1.250   288.309   288.348      .035      .000\r\n"),
      run("a format line without its opening parenthesis",
          "0.01 2.0 10.0 20.0\r\n" "1 2 3 4 5 6 7\r\n2I3,7F8.2)\r\n", kUnstableRecord,
          report("F6981", "READ(TOWER.MET)", "initial left parenthesis expected in format"),
          1, ""),
      run("a format line that ends before its closing parenthesis",
          "0.01 2.0 10.0 20.0\r\n1 2 3 4 5 6 7\r\n(2I3," + std::string(70, ' ') + "7F8.2)\r\n",
          kUnstableRecord,
          report("F6988", "READ(TOWER.MET)", "unexpected end of format"), 1, ""),
      run("a control file without its format line", "0.01 2.0 10.0 20.0\r\n1 2 3 4 5 6 7\r\n",
          kUnstableRecord,
          report("F6501", "READ(KVBMET.INP)", "end of file encountered"), 1, ""),
      run("only three heights", "0.01 2.0 10.0\r\n",
          kUnstableRecord,
          report("F6501", "READ(KVBMET.INP)", "end of file encountered"), 1, ""),
      run("a slot of 0 is refused", "0.01 2.0 10.0 20.0\r\n0 2 3 4 5 6 7\r\n(2I3,7F8.2)\r\n",
          kUnstableRecord,
          report("F6506", "READ(KVBMET.INP)", "column slot must lie between 1 and 7"), 1, ""),
      run("a slot of 8 is refused", "0.01 2.0 10.0 20.0\r\n1 2 3 4 5 6 8\r\n(2I3,7F8.2)\r\n",
          kUnstableRecord,
          report("F6506", "READ(KVBMET.INP)", "column slot must lie between 1 and 7"), 1, ""),
      run("a height that is no number", "0.01 2.0 1O.0 20.0\r\n" + slots, kUnstableRecord,
          report("F6103", "READ(KVBMET.INP)", "invalid REAL"), 1, ""),
      run("a day that is no integer, after two good hours", kControl,
          kUnstableRecord + kStableRecord +
              "1.5 14  300.00    3.00  299.00  123.00    4.00  298.50  301.00\r\n",
          report("F6101", "READ(TOWER.MET)", "invalid INTEGER"), 1, kBase),
      run("a value with two points", kControl,
          kStableRecord + "182 14  300.00    3.00  299.00  1.2.3     4.00  298.50  301.00\r\n",
          report("F6103", "READ(TOWER.MET)", "invalid REAL"), 1, kStableLine),
  };
}

TEST(WholeRunInputs, ValuesAndFailures) {
  for (const auto& c : inputValueCases()) expectRun(c);
}

// Every input report the program can give, end to end: at the console, in
// the control file and in the tower data through its format line.
std::vector<RunCase> inputReportCases() {
  const FileSet inputs = {{"KVBMET.INP", kControl}, {"TOWER.MET", kUnstableRecord}};
  // A bad answer ends the run before an output file exists, so the directory must equal the
  // inputs, without even an empty TOWER.ASC.
  auto answer = [&](std::string text, std::string code, std::string message) {
    return RunCase{"answer " + text, {inputs, text + "\n"}, kDialogue + "\r\n",
                   report(code, "READ(CON)", message), 1, inputs};
  };
  // Only the heights vary. By the time they are read the answer 1 has been accepted, so an empty
  // TOWER.ASC is expected beside the inputs.
  auto control = [&](std::string heights, std::string code, std::string message) {
    FileSet files = {{"KVBMET.INP", heights + "\r\n1 2 3 4 5 6 7\r\n(2I3,7F8.2)\r\n"},
                     {"TOWER.MET", kUnstableRecord}};
    return RunCase{"heights " + heights, {files, "1\n"}, kDialogue + "\r\n",
                   report(code, "READ(KVBMET.INP)", message), 1,
                   with(files, {{"TOWER.ASC", ""}})};
  };
  // The line under test becomes the third control line. The failure comes while the first record
  // is read, so TOWER.ASC stays empty; a row gives its own tower data only where the report
  // depends on it.
  auto format = [&](std::string line, std::string code, std::string message,
                    std::string tower = kUnstableRecord) {
    FileSet files = {{"KVBMET.INP", "0.01 2.0 10.0 20.0\r\n1 2 3 4 5 6 7\r\n" + line + "\r\n"},
                     {"TOWER.MET", tower}};
    return RunCase{"format line " + line, {files, "1\n"}, kDialogue + "\r\n",
                   report(code, "READ(TOWER.MET)", message), 1,
                   with(files, {{"TOWER.ASC", ""}})};
  };
  // Several values sit just past a limit: 2147483648 is one more than a 32-bit integer holds, 1E39
  // exceeds the largest REAL of about 3.4E38, and I3.4 asks for 4 digits in 3 columns. In the Z8
  // row the two I3 fields take "182" and " 14", which leaves the eight G's for the hexadecimal
  // field.
  return {
      answer("2147483648", "F6100", "INTEGER overflow on input"),
      answer("8#1#2", "F6302", "multiple radix specifiers"),
      answer("99#1", "F6303", "illegal radix specifier"),
      answer("'1'", "F6504", "invalid number in input"),
      answer("0*1", "F6502", "positive integer expected in repeat field"),
      answer("2*3*4", "F6503", "multiple repeat field"),
      control("..5 2.0 10.0 20.0", "F6102", "REAL indefinite ( uninitialized or previous error )"),
      control("1E39 2.0 10.0 20.0", "F6104", "REAL math overflow"),
      format("(2F3.0,7F8.2)", "F6207", "I edit descriptor expected for INTEGER"),
      format("(2I3,7I8)", "F6206", "E, F, D, or G edit descriptor expected for REAL"),
      format("(2I3,7Z8)", "F6510", "illegal character in hexadecimal input",
             "182 14GGGGGGGG\r\n"),
      format("(2I3,7F8.2,'END')", "F6509", "H or apostrophe edit descriptor illegal on input"),
      format("(2I3,7F8.)", "F6980", "integer expected in format"),
      format("(0I3)", "F6982", "positive integer expected in format"),
      format("(2/)", "F6983", "repeat count on nonrepeatable descriptor"),
      format("(X)", "F6984", "integer expected preceding H, X, or P edit descriptor"),
      format("(B,I3)", "F6985", "N or Z expected after B in format"),
      format("(F6)", "F6987", "'.' expected in format"),
      format("(I3,,I3)", "F6989", "unexpected character in format"),
      format("(I3.4)", "F6990", "M field exceeds W field in I edit descriptor"),
      format("(99999999999X)", "F6991", "integer out of range in format"),
  };
}

TEST(WholeRunInputs, EveryInputReport) {
  for (const auto& c : inputReportCases()) expectRun(c);
}

TEST(WholeRunConsole, OverlongTerminalLine) {
  // This test calls runProgram directly, so it must do the check that expectRun would otherwise
  // make.
  if (!posixFacilities()) GTEST_SKIP() << "no pseudo-terminal on this host";
  const FileSet inputs = {{"KVBMET.INP", kControl}, {"TOWER.MET", kUnstableRecord}};
  // 131 digits and a line feed. The line is typed through a pseudo-terminal, because the report
  // concerns terminal input and not a redirected file.
  RunSetup setup{inputs, std::string(131, '1') + "\n"};
  setup.terminal = true;
  RunOutcome outcome = runProgram(setup);
  // The harness turns echo off, so the typed digits must not show up among the program's output.
  EXPECT_EQ(outcome.output, kDialogue + "\r\n");
  EXPECT_EQ(outcome.errors, report("F6407", "READ(CON)", "terminal buffer overflow"));
  EXPECT_EQ(outcome.status, 1);
  // The run fails at the answer, before either output file is made.
  EXPECT_EQ(outcome.files, inputs);
}

// The third value, 20.00, lies far from the other temperatures near 300, which drives the last
// output column past what its field can show.
const std::string kAsteriskRecord =
    "  5  7  300.00  100.00   20.00    1.00  140.00  290.00  301.00\r\n";

TEST(WholeRunConsole, CautionWithAFieldTooWide) {
  const FileSet inputs = {{"KVBMET.INP", kControl}, {"TOWER.MET", kAsteriskRecord}};
  // A million with three decimals, 1000000.000, needs 11 characters and the field has 10, so
  // asterisks fill it both in the caution and in the file. The caution goes to the console output,
  // and the run still ends with status 0 and a full 72-byte line.
  expectRun(asciiRun(
      "HO of a million shows asterisks", inputs,
      kDialogue +
          "\r\nCAUTION:  HO > 400 W/M^2 ON DAY   5 HOUR  7HO = **********  CHECK TEMPERATURES.\r\n",
      "", 0,
      with(inputs,
           {{"TOWER.ASC",
             "    5    7     1.000   140.000   160.059   295.598     -.540**********\r\n"}})));
}

// The bytes of TOWER.BIN for the given hours, laid out here independently of
// the program's writer: the marker, each record framed by 0x20, the end mark.
std::string binaryFile(const std::vector<HourResult>& hours) {
  // A file of n hours has 2 + 34 * n bytes: one marker at each end and, for each hour, 32 data
  // bytes between two framing bytes.
  std::string bytes = "\x4B";
  for (const auto& h : hours) {
    // Two integers and six reals of 4 bytes each make 32, which is 0x20, the value of the framing
    // bytes. Another field would change both.
    std::string data(32, '\0');
    const std::int32_t integers[] = {h.IDAY, h.IHOUR};
    const float reals[] = {h.CARRY, h.U2, h.THB12, h.THB03, h.DTHDZ, h.HO};
    for (int i = 0; i < 2; ++i) {
      // The unsigned copy keeps the bit pattern and makes the shifts well defined for negative
      // numbers: -1 becomes FF FF FF FF.
      auto u = static_cast<std::uint32_t>(integers[i]);
      // Low byte first, by shifting and not by copying memory, so the expected bytes do not depend
      // on the byte order of the test host.
      for (int b = 0; b < 4; ++b) data[4 * i + b] = static_cast<char>((u >> (8 * b)) & 0xFF);
    }
    for (int i = 0; i < 6; ++i) {
      std::uint32_t u;
      // Copies the bits of the float; a cast would convert its value to an integer instead.
      std::memcpy(&u, &reals[i], 4);
      for (int b = 0; b < 4; ++b) data[8 + 4 * i + b] = static_cast<char>((u >> (8 * b)) & 0xFF);
    }
    bytes += '\x20' + data + '\x20';
  }
  return bytes + "\x82";
}

// Only the byte layout is independent of the program here, since the numbers come from
// computeHour. The control data from workedControl must agree with kControl, or the expected reals
// would differ from those of a run.
HourResult hourOf(const HourRecord& record) {
  return computeHour(makeRunConstants(), workedControl(), record);
}

// The same values as kStableRecord, in slot order 1 to 7. Change the two together.
const HourResult kStableHour =
    hourOf({182, 2, {288.0f, 1.0f, 288.5f, 0.5f, 1.25f, 288.0f, 287.5f}});
// The counterpart of kUnstableRecord, to be kept equal to it in the same way.
const HourResult kUnstableHour =
    hourOf({182, 14, {300.0f, 3.0f, 299.0f, 123.0f, 4.0f, 298.5f, 301.0f}});

// The ASCII file: how many bytes each run leaves, and what becomes of a file
// that was there before.
std::vector<RunCase> asciiFileCases() {
  // 540 bytes, longer than one 72-byte line, so a run that overwrote the start without cutting the
  // file would leave a visible tail.
  const std::string old = "an older TOWER.ASC, in some other form\r\n" + std::string(500, 'x');
  // Zero hours still gives a TOWER.MET, but an empty one, so the run meets the end of the data at
  // its first read.
  auto inputs = [](int stableHours) {
    return FileSet{{"KVBMET.INP", kControl}, {"TOWER.MET", repeat(kStableRecord, stableHours)}};
  };
  // An older TOWER.ASC may already be among the files; with() replaces it by the expected bytes in
  // the copy for after the run.
  auto ok = [&](std::string name, FileSet files, std::string ascii) {
    FileSet after = with(files, {{"TOWER.ASC", ascii}});
    return asciiRun(std::move(name), files, kDialogue + "\r\n", "", 0, after);
  };
  // An existing file is cut only when the first line is written, so a run without records leaves
  // it alone. Lines are 72 bytes: 14 make 1008 and 15 make 1080, and a byte lost or doubled
  // between buffers would show in the comparison. In the failing row "182" is a good day and "  x"
  // a bad hour, so the five lines before it, 360 bytes, remain.
  return {
      ok("no record and no file: an empty file", inputs(0), ""),
      ok("no record and an existing file: untouched", with(inputs(0), {{"TOWER.ASC", old}}), old),
      ok("one record cuts a longer existing file to 72 bytes",
         with(inputs(1), {{"TOWER.ASC", old}}), kStableLine),
      ok("14 lines fill 1008 bytes", inputs(14), repeat(kStableLine, 14)),
      ok("15 lines straddle the first buffer boundary", inputs(15), repeat(kStableLine, 15)),
      ok("an ASCII answer leaves TOWER.BIN alone", with(inputs(1), {{"TOWER.BIN", old}}),
         kStableLine),
      {"a binary answer leaves TOWER.ASC alone",
       {with(inputs(1), {{"TOWER.ASC", old}}), "2\n"},
       kDialogue + "\r\n",
       "",
       0,
       with(inputs(1), {{"TOWER.ASC", old}, {"TOWER.BIN", binaryFile({kStableHour})}})},
      asciiRun("a failure after 5 lines leaves 360 bytes",
               {{"KVBMET.INP", kControl},
                {"TOWER.MET", repeat(kStableRecord, 5) + "182  x\r\n"}},
               kDialogue + "\r\n", report("F6101", "READ(TOWER.MET)", "invalid INTEGER"), 1,
               {{"KVBMET.INP", kControl},
                {"TOWER.MET", repeat(kStableRecord, 5) + "182  x\r\n"},
                {"TOWER.ASC", repeat(kStableLine, 5)}}),
  };
}

TEST(WholeRunAscii, Files) {
  for (const auto& c : asciiFileCases()) expectRun(c);
}

TEST(WholeRunAscii, ReadOnlyFile) {
  const std::string old = "kept\r\n";
  // With no record nothing is written and the run succeeds; with one record the first write meets
  // the protection and fails.
  for (int hours : {0, 1}) {
    SCOPED_TRACE(hours);
    FileSet inputs = {{"KVBMET.INP", kControl},
                      {"TOWER.MET", repeat(kStableRecord, hours)},
                      {"TOWER.ASC", old}};
    RunSetup setup{inputs, "1\n"};
    // The harness sets mode 0444 before the start. As superuser it also switches the program to an
    // unprivileged user, since the mode would not stop the superuser.
    setup.readOnly = {"TOWER.ASC"};
    if (std::string lacking = missingFacility(setup); !lacking.empty())
      GTEST_SKIP() << "needs " << lacking;
    RunOutcome outcome = runProgram(setup);
    EXPECT_EQ(outcome.output, kDialogue + "\r\n");
    EXPECT_EQ(outcome.errors,
              hours == 0 ? ""
                         : report("F6421", "WRITE(TOWER.ASC)",
                                  "file read-only or locked against writing"));
    EXPECT_EQ(outcome.status, hours == 0 ? 0 : 1);
    // The refused write must leave the old contents whole, not an emptied file.
    EXPECT_EQ(outcome.files, inputs);
  }
}

RunCase binaryRun(std::string name, FileSet inputs, std::string errors, int status,
                  std::string bin) {
  // The expected files are copied from inputs before the next statement moves inputs away, so the
  // two statements cannot change places.
  FileSet after = with(inputs, {{"TOWER.BIN", std::move(bin)}});
  return {std::move(name), {std::move(inputs), "2\n"}, kDialogue + "\r\n",
          std::move(errors), status, std::move(after)};
}

std::vector<RunCase> binaryFileCases() {
  // 3000 bytes, longer than the largest file written here, 1056 bytes, so a missing cut would
  // show.
  const std::string old = std::string(3000, '\x55');
  auto inputs = [](int stableHours) {
    return FileSet{{"KVBMET.INP", kControl}, {"TOWER.MET", repeat(kStableRecord, stableHours)}};
  };
  auto stable = [](int n) { return binaryFile(std::vector<HourResult>(n, kStableHour)); };
  HourResult negativeDay = kStableHour;
  // Only the stored day changes: the row expects the other fields to be those of day 182, so the
  // day must not enter the computation.
  negativeDay.IDAY = -1;
  // Here too an existing file stays untouched when there is no record, while a new file gets both
  // markers. A failed run also closes its file with the end marker: after 5 records that makes 2 +
  // 5 * 34 = 172 bytes. 30 records give 1022 bytes and 31 give 1056.
  return {
      binaryRun("no record and no file: the two markers", inputs(0), "", 0, "\x4B\x82"),
      binaryRun("no record and an existing file: untouched",
                with(inputs(0), {{"TOWER.BIN", old}}), "", 0, old),
      binaryRun("one record cuts a longer existing file to 36 bytes",
                with(inputs(1), {{"TOWER.BIN", old}}), "", 0, stable(1)),
      binaryRun("30 records fill 1022 bytes", inputs(30), "", 0, stable(30)),
      binaryRun("31 records straddle the first block boundary", inputs(31), "", 0, stable(31)),
      binaryRun("an unstable and a stable hour",
                {{"KVBMET.INP", kControl}, {"TOWER.MET", kUnstableRecord + kStableRecord}}, "", 0,
                binaryFile({kUnstableHour, kStableHour})),
      binaryRun("day -1 is stored as FF FF FF FF",
                {{"KVBMET.INP", kControl},
                 {"TOWER.MET", " -1  2  288.00    1.00  288.50     .50    1.25  288.00  287.50\r\n"}},
                "", 0, binaryFile({negativeDay})),
      binaryRun("a failure after 5 records keeps them and the end marker",
                {{"KVBMET.INP", kControl},
                 {"TOWER.MET", repeat(kStableRecord, 5) + "182  x\r\n"}},
                report("F6101", "READ(TOWER.MET)", "invalid INTEGER"), 1, stable(5)),
      binaryRun("a failure while reading the control data leaves the two markers",
                {{"KVBMET.INP", "0.01 2.0\r\n"}, {"TOWER.MET", kStableRecord}},
                report("F6501", "READ(KVBMET.INP)", "end of file encountered"), 1, "\x4B\x82"),
  };
}

TEST(WholeRunBinary, Files) {
  for (const auto& c : binaryFileCases()) expectRun(c);
  // Checks the layout built by the test itself: 31 * 34 + 2 = 1056.
  EXPECT_EQ(binaryFile(std::vector<HourResult>(31, kStableHour)).size(), 1056u);
}

TEST(WholeRunBinary, ReadOnlyFile) {
  const std::string old = "kept";
  // The protected file matters only once a record is to be written: without records not even the
  // markers go out, so the run ends with status 0.
  for (int hours : {0, 1}) {
    SCOPED_TRACE(hours);
    FileSet inputs = {{"KVBMET.INP", kControl},
                      {"TOWER.MET", repeat(kStableRecord, hours)},
                      {"TOWER.BIN", old}};
    RunSetup setup{inputs, "2\n"};
    setup.readOnly = {"TOWER.BIN"};
    // The skip leaves the whole test, not just this pass, because it stands in the test body.
    if (std::string lacking = missingFacility(setup); !lacking.empty())
      GTEST_SKIP() << "needs " << lacking;
    RunOutcome outcome = runProgram(setup);
    EXPECT_EQ(outcome.errors,
              hours == 0 ? ""
                         : report("F6421", "WRITE(TOWER.BIN)",
                                  "file read-only or locked against writing"));
    EXPECT_EQ(outcome.status, hours == 0 ? 0 : 1);
    // Neither pass may alter TOWER.BIN, whether the run succeeds or is refused.
    EXPECT_EQ(outcome.files, inputs);
  }
}

}  // namespace
