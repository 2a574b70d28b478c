// Whole runs that fail: refused opens, reads, writes, cuts and closes,
// exhausted storage and handles, full devices, closed standard output and
// bad input. Each ends with its exact report and status, and the output file
// holds what was written before the failure.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/fixtures.h"
#include "e2e/harness.h"
#include "faults/fault-plan.h"

namespace {

using namespace e2e;

constexpr std::size_t kLineBytes = 72;
constexpr std::size_t kRecordBytes = 34;
constexpr std::size_t kBlockBytes = 1024;

// n hours alternating the unstable and the stable hour, and their lines.
std::string towerData(std::size_t hours) {
  std::string data;
  for (std::size_t i = 0; i < hours; ++i) data += i % 2 ? kStableRecord : kUnstableRecord;
  return data;
}
std::string asciiLines(std::size_t hours) {
  std::string lines;
  for (std::size_t i = 0; i < hours; ++i) lines += i % 2 ? kStableLine : kUnstableLine;
  return lines;
}

FileSet inputsOf(std::size_t hours) {
  return {{"KVBMET.INP", kControl}, {"TOWER.MET", towerData(hours)}};
}

std::string faults(const std::string& plan) { return "TOWERFLUX_FAULTS=" + plan; }

RunSetup faulty(FileSet files, std::string input, const std::string& plan) {
  RunSetup setup{std::move(files), std::move(input)};
  setup.program = kFaultyProgram;
  setup.environment = {faults(plan)};
  return setup;
}

// The binary file of the hours that a clean run writes; its records are
// taken from such a run rather than restated here.
std::string cleanOutput(std::size_t hours, const std::string& answer) {
  RunOutcome clean = runProgram({inputsOf(hours), answer});
  EXPECT_EQ(clean.status, 0);
  EXPECT_EQ(clean.errors, "");
  return clean.files[answer == "1\n" ? "TOWER.ASC" : "TOWER.BIN"];
}

// ---------------------------------------------------------------------------
// Connecting: files and directories that are missing, refused or in the way,
// and handles that run out.

std::vector<RunCase> openCases() {
  const FileSet inputs = inputsOf(2);
  const std::string opened = kDialogue + "\r\n";
  RunCase lockedDirectory{"a new output file cannot be made in the directory",
                              {inputs, "2\n"},
                              opened,
                              report("F6414", "OPEN(TOWER.BIN)", "access not allowed"),
                              1,
                              inputs};
  lockedDirectory.setup.lockedDirectory = true;
  RunCase unreadableControl{"every open of the control file is refused",
                                {inputs, "1\n"},
                                "",
                                report("F6414", "OPEN(KVBMET.INP)", "access not allowed"),
                                1,
                                inputs};
  unreadableControl.setup.noAccess = {"KVBMET.INP"};
  RunCase lockedOutput{"every open of an existing TOWER.ASC is refused",
                           {with(inputs, {{"TOWER.ASC", "old"}}), "1\n"},
                           opened,
                           report("F6414", "OPEN(TOWER.ASC)", "access not allowed"),
                           1,
                           with(inputs, {{"TOWER.ASC", "old"}})};
  lockedOutput.setup.noAccess = {"TOWER.ASC"};
  RunCase missingDirectory{"the control file lies in a directory that is gone",
                               {{{"TOWER.MET", towerData(2)}}, "1\n"},
                               "",
                               report("F6416", "OPEN(KVBMET.INP)", "file not found"),
                               1,
                               {{"TOWER.MET", towerData(2)}, {"KVBMET.INP", ""}}};
  missingDirectory.setup.links = {{"KVBMET.INP", "gone/KVBMET.INP"}};
  RunCase notADirectory{"the tower data file's path runs through a plain file",
                            {inputs, "1\n"},
                            "",
                            report("F6416", "OPEN(TOWER.MET)", "file not found"),
                            1,
                            inputs};
  notADirectory.setup.files.erase("TOWER.MET");
  notADirectory.setup.links = {{"TOWER.MET", "KVBMET.INP/TOWER.MET"}};
  notADirectory.files.erase("TOWER.MET");
  notADirectory.files["TOWER.MET"] = "";
  RunCase noHandleForTower{"no handle is left for the tower data file",
                               {inputs, "1\n"},
                               "",
                               report("F6417", "OPEN(TOWER.MET)", "too many open files"),
                               1,
                               inputs};
  noHandleForTower.setup.handleLimit = 4;  // the three streams and unit 3
  RunCase noHandleForOutput{"no handle is left for the output file",
                                {inputs, "1\n"},
                                opened,
                                report("F6417", "OPEN(TOWER.ASC)", "too many open files"),
                                1,
                                inputs};
  noHandleForOutput.setup.handleLimit = 5;
  return {
      {"TOWER.ASC is a directory",
       {with(inputs, {{"TOWER.ASC/", ""}}), "1\n"},
       opened,
       report("F6414", "OPEN(TOWER.ASC)", "access not allowed"),
       1,
       with(inputs, {{"TOWER.ASC/", ""}})},
      {"TOWER.BIN is a directory",
       {with(inputs, {{"TOWER.BIN/", ""}}), "2\n"},
       opened,
       report("F6414", "OPEN(TOWER.BIN)", "access not allowed"),
       1,
       with(inputs, {{"TOWER.BIN/", ""}})},
      {"KVBMET.INP is a directory",
       {{{"KVBMET.INP/", ""}, {"TOWER.MET", towerData(2)}}, "1\n"},
       "",
       report("F6414", "OPEN(KVBMET.INP)", "access not allowed"),
       1,
       {{"KVBMET.INP/", ""}, {"TOWER.MET", towerData(2)}}},
      lockedDirectory,
      unreadableControl,
      lockedOutput,
      missingDirectory,
      notADirectory,
      noHandleForTower,
      noHandleForOutput,
      {"the host gives no handle for the control file",
       faulty(inputs, "1\n", "open:1:EMFILE"),
       "",
       report("F6417", "OPEN(KVBMET.INP)", "too many open files"),
       1,
       inputs},
      {"the system's file table is full when TOWER.BIN is made",
       faulty(inputs, "2\n", "create:1:ENFILE"),
       opened,
       report("F6417", "OPEN(TOWER.BIN)", "too many open files"),
       1,
       inputs},
      {"a full directory refuses the new TOWER.ASC",
       faulty(inputs, "1\n", "create:1:ENOSPC"),
       opened,
       report("F6414", "OPEN(TOWER.ASC)", "access not allowed"),
       1,
       inputs},
      // The existence test failing makes the run try to create a file that
      // is there: it then opens it in place, as if it had been found.
      {"a failed existence test of an existing TOWER.ASC",
       faulty(with(inputs, {{"TOWER.ASC", "old contents"}}), "1\n", "exists:1:fail"),
       opened,
       "",
       0,
       with(inputs, {{"TOWER.ASC", kUnstableLine + kStableLine}})},
      // Refused for reading and writing, the file is taken for reading
      // only; the first line then cannot cut it.
      {"an existing TOWER.BIN refused for reading and writing",
       faulty(with(inputs, {{"TOWER.BIN", "old"}}), "2\n", "open:3:EACCES"),
       opened,
       report("F6421", "WRITE(TOWER.BIN)", "file read-only or locked against writing"),
       1,
       with(inputs, {{"TOWER.BIN", "old"}})},
  };
}

TEST(FailureRun, Connecting) {
  for (const auto& c : openCases()) expectRun(c);
}

// ---------------------------------------------------------------------------
// Reading, writing, cutting and closing refused by the file system.

std::vector<RunCase> transferCases() {
  // 20 hours: TOWER.MET is two reads (16 records fill the first 1024
  // bytes); TOWER.ASC is one buffer write in the hourly loop (during line
  // 15) and one at the closing; TOWER.BIN (682 bytes) is one block at the
  // closing. 40 hours make TOWER.BIN a block in the loop and one at the end.
  const FileSet inputs = inputsOf(20);
  const FileSet inputs40 = inputsOf(40);
  const std::string ascii = asciiLines(20);
  const std::string binary = cleanOutput(20, "2\n");
  const std::string binary40 = cleanOutput(40, "2\n");
  const std::string opened = kDialogue + "\r\n";
  // A real limit on file sizes: the first block fits exactly, the one of
  // the closing meets the limit.
  RunCase limitAtClose{"a file-size limit stops the last block at the closing",
                           {inputs, "1\n"},
                           opened,
                           report("F6422", "CLOSE(TOWER.ASC)", "no space left on device"),
                           1,
                           with(inputs, {{"TOWER.ASC", ascii.substr(0, kBlockBytes)}})};
  limitAtClose.setup.fileSizeLimit = kBlockBytes;
  RunCase binaryLimitAtClose{"a file-size limit stops TOWER.BIN's end marker",
                                 {inputs40, "2\n"},
                                 opened,
                                 report("F6422", "CLOSE(TOWER.BIN)", "no space left on device"),
                                 1,
                                 with(inputs40, {{"TOWER.BIN", binary40.substr(0, kBlockBytes)}})};
  binaryLimitAtClose.setup.fileSizeLimit = kBlockBytes;
  // Within the loop the second block is stored in part, and its rest is
  // refused at once.
  const std::string ascii30 = asciiLines(30);
  RunCase limitInLoop{"a file-size limit met inside a block of the hourly loop",
                          {inputsOf(30), "1\n"},
                          opened,
                          report("F6422", "WRITE(TOWER.ASC)", "no space left on device"),
                          1,
                          with(inputsOf(30), {{"TOWER.ASC", ascii30.substr(0, 1500)}})};
  limitInLoop.setup.fileSizeLimit = 1500;
  RunCase readOnlyAscii{"an existing read-only TOWER.ASC cannot be cut at the first line",
                            {with(inputs, {{"TOWER.ASC", "old"}}), "1\n"},
                            opened,
                            report("F6421", "WRITE(TOWER.ASC)",
                                   "file read-only or locked against writing"),
                            1,
                            with(inputs, {{"TOWER.ASC", "old"}})};
  readOnlyAscii.setup.readOnly = {"TOWER.ASC"};
  RunCase readOnlyBinary = readOnlyAscii;
  readOnlyBinary.name = "an existing read-only TOWER.BIN cannot be cut at the first record";
  readOnlyBinary.setup.files = with(inputs, {{"TOWER.BIN", "old"}});
  readOnlyBinary.setup.input = "2\n";
  readOnlyBinary.setup.readOnly = {"TOWER.BIN"};
  readOnlyBinary.errors =
      report("F6421", "WRITE(TOWER.BIN)", "file read-only or locked against writing");
  readOnlyBinary.files = with(inputs, {{"TOWER.BIN", "old"}});
  RunCase readOnlyUnused = readOnlyAscii;
  readOnlyUnused.name = "an existing read-only TOWER.ASC and no hour leave the file alone";
  readOnlyUnused.setup.files = with(inputsOf(0), {{"TOWER.ASC", "old"}});
  readOnlyUnused.errors = "";
  readOnlyUnused.status = 0;
  readOnlyUnused.files = with(inputsOf(0), {{"TOWER.ASC", "old"}});

  // Calls of a clean 20-hour ASCII run: read 1 the console, read 2 the
  // control file, reads 3 and 4 the tower data; writes 1 to 7 the dialogue,
  // write 8 the first block of TOWER.ASC, write 9 the last; close 1 unit 3,
  // close 2 unit 4, close 3 unit 9.
  return {
      {"the console refuses its read",
       faulty(inputs, "1\n", "read:1:EIO"),
       opened,
       report("F6500", "READ(CON)", "file not open for reading or file locked"),
       1,
       inputs},
      {"the control file refuses its read; TOWER.ASC stays empty",
       faulty(inputs, "1\n", "read:2:EIO"),
       opened,
       report("F6500", "READ(KVBMET.INP)", "file not open for reading or file locked"),
       1,
       with(inputs, {{"TOWER.ASC", ""}})},
      {"the tower data refuses its second read: the 16 hours before stay",
       faulty(inputs, "1\n", "read:4:EIO"),
       opened,
       report("F6500", "READ(TOWER.MET)", "file not open for reading or file locked"),
       1,
       with(inputs, {{"TOWER.ASC", ascii.substr(0, 16 * kLineBytes)}})},
      {"the tower data refuses its second read: TOWER.BIN is closed with its 16 records",
       faulty(inputs, "2\n", "read:4:EBADF"),
       opened,
       report("F6500", "READ(TOWER.MET)", "file not open for reading or file locked"),
       1,
       with(inputs, {{"TOWER.BIN", binary.substr(0, 1 + 16 * kRecordBytes) + "\x82"}})},
      {"a full device at the block write of the hourly loop",
       faulty(inputs, "1\n", "write:8:ENOSPC"),
       opened,
       report("F6422", "WRITE(TOWER.ASC)", "no space left on device"),
       1,
       with(inputs, {{"TOWER.ASC", ""}})},
      {"a full device at the closing of TOWER.ASC",
       faulty(inputs, "1\n", "write:9:ENOSPC"),
       opened,
       report("F6422", "CLOSE(TOWER.ASC)", "no space left on device"),
       1,
       with(inputs, {{"TOWER.ASC", ascii.substr(0, kBlockBytes)}})},
      // A block stored in part is continued; a continuation that stores
      // nothing is a full device.
      {"a block stored in part, then a full device",
       faulty(inputs, "1\n", "write:8:partial,write:9:ENOSPC"),
       opened,
       report("F6422", "WRITE(TOWER.ASC)", "no space left on device"),
       1,
       with(inputs, {{"TOWER.ASC", ascii.substr(0, kBlockBytes / 2)}})},
      {"a write refused as not allowed inside the loop",
       faulty(inputs, "1\n", "write:8:EACCES"),
       opened,
       report("F6421", "WRITE(TOWER.ASC)", "file read-only or locked against writing"),
       1,
       with(inputs, {{"TOWER.ASC", ""}})},
      {"a write refused as not allowed at the closing",
       faulty(inputs, "1\n", "write:9:EROFS"),
       opened,
       report("F6421", "CLOSE(TOWER.ASC)", "file read-only or locked against writing"),
       1,
       with(inputs, {{"TOWER.ASC", ascii.substr(0, kBlockBytes)}})},
      {"a fault of the device while writing",
       faulty(inputs, "1\n", "write:8:EIO"),
       opened,
       report("F6423", "WRITE(TOWER.ASC)", "write fault on device"),
       1,
       with(inputs, {{"TOWER.ASC", ""}})},
      {"a full device at TOWER.BIN's one block at the closing",
       faulty(inputs, "2\n", "write:8:ENOSPC"),
       opened,
       report("F6422", "CLOSE(TOWER.BIN)", "no space left on device"),
       1,
       with(inputs, {{"TOWER.BIN", ""}})},
      {"TOWER.BIN refused as not allowed at the closing",
       faulty(inputs, "2\n", "write:8:EACCES"),
       opened,
       report("F6421", "CLOSE(TOWER.BIN)", "file read-only or locked against writing"),
       1,
       with(inputs, {{"TOWER.BIN", ""}})},
      {"a full device at TOWER.BIN's block of the hourly loop",
       faulty(inputs40, "2\n", "write:8:ENOSPC"),
       opened,
       report("F6422", "WRITE(TOWER.BIN)", "no space left on device"),
       1,
       with(inputs40, {{"TOWER.BIN", ""}})},
      {"TOWER.BIN refused as not allowed in the hourly loop",
       faulty(inputs40, "2\n", "write:8:EPERM"),
       opened,
       report("F6421", "WRITE(TOWER.BIN)", "file read-only or locked against writing"),
       1,
       with(inputs40, {{"TOWER.BIN", ""}})},
      {"a full device at TOWER.BIN's last block keeps the first",
       faulty(inputs40, "2\n", "write:9:ENOSPC"),
       opened,
       report("F6422", "CLOSE(TOWER.BIN)", "no space left on device"),
       1,
       with(inputs40, {{"TOWER.BIN", binary40.substr(0, kBlockBytes)}})},
      limitAtClose,
      binaryLimitAtClose,
      limitInLoop,
      readOnlyAscii,
      readOnlyBinary,
      readOnlyUnused,
      {"a cut of an existing TOWER.ASC refused by a read-only file system",
       faulty(with(inputs, {{"TOWER.ASC", "old"}}), "1\n", "cut:1:EROFS"),
       opened,
       report("F6421", "WRITE(TOWER.ASC)", "file read-only or locked against writing"),
       1,
       with(inputs, {{"TOWER.ASC", "old"}})},
      {"a cut of an existing TOWER.BIN on a full device",
       faulty(with(inputs, {{"TOWER.BIN", "old"}}), "2\n", "cut:1:ENOSPC"),
       opened,
       report("F6422", "WRITE(TOWER.BIN)", "no space left on device"),
       1,
       with(inputs, {{"TOWER.BIN", "old"}})},
      // A failing close is reported, and the units after it are still
      // closed: the output file is complete.
      {"the control file's close fails at a normal end",
       faulty(inputs, "1\n", "close:1:EIO"),
       opened,
       report("F6500", "CLOSE(KVBMET.INP)", "file not open for reading or file locked"),
       1,
       with(inputs, {{"TOWER.ASC", ascii}})},
      {"the tower data file's close fails at a normal end",
       faulty(inputs, "2\n", "close:2:EIO"),
       opened,
       report("F6500", "CLOSE(TOWER.MET)", "file not open for reading or file locked"),
       1,
       with(inputs, {{"TOWER.BIN", binary}})},
      {"the output file's close fails",
       faulty(inputs, "1\n", "close:3:EIO"),
       opened,
       report("F6423", "CLOSE(TOWER.ASC)", "write fault on device"),
       1,
       with(inputs, {{"TOWER.ASC", ascii}})},
      {"every close fails: one report each",
       faulty(inputs, "2\n", "close:1+:EIO"),
       opened,
       report("F6500", "CLOSE(KVBMET.INP)", "file not open for reading or file locked") +
           report("F6500", "CLOSE(TOWER.MET)", "file not open for reading or file locked") +
           report("F6423", "CLOSE(TOWER.BIN)", "write fault on device"),
       1,
       with(inputs, {{"TOWER.BIN", binary}})},
      {"a failing close after a report keeps the report's status family",
       faulty(inputs, "1\n", "read:4:EIO,close:3:EIO"),
       opened,
       report("F6500", "READ(TOWER.MET)", "file not open for reading or file locked") +
           report("F6423", "CLOSE(TOWER.ASC)", "write fault on device"),
       1,
       with(inputs, {{"TOWER.ASC", ascii.substr(0, 16 * kLineBytes)}})},
      // Short reads and writes that the host completes later change nothing.
      {"every read and write moves only part of its bytes",
       faulty(inputs, "1\n", "read:1+:partial,write:1+:partial"),
       opened,
       "",
       0,
       with(inputs, {{"TOWER.ASC", ascii}})},
  };
}

TEST(FailureRun, Transfers) {
  for (const auto& c : transferCases()) expectRun(c);
}

// ---------------------------------------------------------------------------
// The call log of the test build: one line per call.

struct Call {
  CallKind kind;
  long number;  // among the calls of its kind
  int handle;
  std::string name;
};

std::vector<Call> parseCalls(const std::string& log) {
  std::vector<Call> calls;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string kind, name;
    Call call{};
    words >> kind >> call.number >> call.handle >> name;
    for (std::size_t i = 0; i < kCallKindNames.size(); ++i)
      if (kCallKindNames[i] == kind) call.kind = static_cast<CallKind>(i);
    if (name != "!" && name != "~") call.name = name;
    calls.push_back(call);
  }
  return calls;
}

// The number of the first allocation made after the first call that
// matches, so that rows name the place rather than a count that any change
// of the program's storage would shift.
long allocationAfter(const std::vector<Call>& calls, CallKind kind, const std::string& name,
                     int handle = -2) {
  bool seen = false;
  for (const auto& c : calls) {
    if (!seen && c.kind == kind && (name.empty() || c.name == name) &&
        (handle == -2 || c.handle == handle))
      seen = true;
    else if (seen && c.kind == CallKind::Allocate)
      return c.number;
  }
  return 0;
}

RunOutcome traced(const FileSet& files, const std::string& answer) {
  RunSetup setup = faulty(files, answer, "");
  setup.traceCalls = true;
  return runProgram(setup);
}

TEST(FailureRun, StorageRunsOut) {
  if (!faultInjectionUnderTest()) GTEST_SKIP() << "needs the fault-injection test build";
  const FileSet inputs = {{"KVBMET.INP", kControl},
                          {"TOWER.MET", kUnstableRecord + kStableRecord + kCautionRecord +
                                            kStableRecord}};
  RunOutcome clean = traced(inputs, "1\n");
  ASSERT_EQ(clean.status, 0);
  const std::vector<Call> calls = parseCalls(clean.calls);
  const long afterOutput = allocationAfter(calls, CallKind::Create, "TOWER.ASC");
  // Tower records and binary records are read and written in storage the
  // run already holds, so the next storage asked for is the caution line's.
  const long atCaution = allocationAfter(calls, CallKind::Read, "", 4);
  ASSERT_GT(afterOutput, 0);
  ASSERT_GT(atCaution, 0);
  const std::string opened = kDialogue + "\r\n";
  const std::string heap = "heap space limit exceeded";
  const std::vector<RunCase> cases = {
      {"no storage from the start: nothing is connected",
       faulty(inputs, "1\n", "new:1+:fail"),
       "",
       report("F6700", "OPEN(KVBMET.INP)", heap),
       1,
       inputs},
      {"no storage once the output file is connected: it is still closed",
       faulty(inputs, "1\n", "new:" + std::to_string(afterOutput) + "+:fail"),
       opened,
       report("F6700", "READ(KVBMET.INP)", heap),
       1,
       with(inputs, {{"TOWER.ASC", ""}})},
      {"no storage for the caution line: the two hours before stay",
       faulty(inputs, "2\n", "new:" + std::to_string(atCaution) + ":fail"),
       opened,
       report("F6700", "WRITE(CON)", heap),
       1,
       with(inputs, {{"TOWER.BIN", cleanOutput(2, "2\n")}})},
  };
  for (const auto& c : cases) expectRun(c);

  // Every allocation of the run in turn, once and from there on: one report
  // naming a statement, and a closed output file of whole lines.
  const long allocations = clean.calls.empty() ? 0 : [&] {
    long n = 0;
    for (const auto& c : calls) n += c.kind == CallKind::Allocate;
    return n;
  }();
  const std::string lines = kUnstableLine + kStableLine + kCautionLine + kStableLine;
  const std::regex heapReport(
      "\r\nrun-time error F6700: (OPEN|READ|WRITE|CLOSE)\\((KVBMET\\.INP|TOWER\\.MET|"
      "TOWER\\.ASC|CON)\\)\r\n- heap space limit exceeded\r\n");
  for (long k = 1; k <= allocations; ++k) {
    for (const char* onward : {"", "+"}) {
      SCOPED_TRACE("allocation " + std::to_string(k) + onward);
      RunOutcome outcome =
          runProgram(faulty(inputs, "1\n", "new:" + std::to_string(k) + onward + ":fail"));
      EXPECT_EQ(outcome.status, 1);
      EXPECT_TRUE(std::regex_match(outcome.errors, heapReport)) << outcome.errors;
      if (outcome.files.count("TOWER.ASC")) {
        const std::string& ascii = outcome.files["TOWER.ASC"];
        EXPECT_EQ(ascii.size() % kLineBytes, 0u);
        EXPECT_EQ(ascii, lines.substr(0, ascii.size()));
      }
    }
  }
}

// ---------------------------------------------------------------------------
// The sweep: a clean run's calls, each made to fail in turn.

std::string messageOf(const std::string& code) {
  static const std::map<std::string, std::string> kMessages = {
      {"F6414", "access not allowed"},
      {"F6416", "file not found"},
      {"F6417", "too many open files"},
      {"F6421", "file read-only or locked against writing"},
      {"F6422", "no space left on device"},
      {"F6423", "write fault on device"},
      {"F6500", "file not open for reading or file locked"},
      {"F6700", "heap space limit exceeded"},
  };
  auto found = kMessages.find(code);
  return found == kMessages.end() ? "" : found->second;
}

// The reports a run's standard error holds, each checked against its code's
// message; anything else on the stream is returned as a stray.
std::vector<std::string> reportsIn(const std::string& errors, std::string& stray) {
  static const std::regex kReport(
      "\r\nrun-time error (F[0-9]{4}): (OPEN|READ|WRITE|CLOSE)\\(([A-Z.]+)\\)\r\n- ([^\r]*)\r\n");
  std::vector<std::string> reports;
  std::string rest = errors;
  std::smatch m;
  while (std::regex_search(rest, m, kReport) && m.position(0) == 0) {
    if (m[4] != messageOf(m[1])) stray += m.str(0);
    reports.push_back(m[1].str() + " " + m[2].str() + "(" + m[3].str() + ")");
    rest = m.suffix();
  }
  stray += rest;
  return reports;
}

struct SweepForm {
  std::string name;
  std::string answer;
  std::string output;  // TOWER.ASC or TOWER.BIN
  bool existing;       // the output file is there before the run
};

int codeOfWrite(int err) {
  if (err == ENOSPC) return 6422;
  if (err == EROFS) return 6421;
  return 6423;
}

// What a failure of one call must give, where this can be told from the
// call itself; empty where several outcomes are right (opens, allocations).
std::string expectedReport(const std::vector<Call>& calls, std::size_t index, int err) {
  std::map<int, std::string> names = {{0, "CON"}, {1, "CON"}};
  bool closing = false;
  for (std::size_t i = 0; i < index; ++i) {
    const Call& c = calls[i];
    if ((c.kind == CallKind::Open || c.kind == CallKind::Create) && c.handle >= 0)
      names[c.handle] = c.name;
    if (c.kind == CallKind::Close) closing = true;
  }
  const Call& c = calls[index];
  const std::string name = names.count(c.handle) ? names[c.handle] : "?";
  const bool input = name == "KVBMET.INP" || name == "TOWER.MET";
  char code[8];
  switch (c.kind) {
    case CallKind::Read: return "F6500 READ(" + name + ")";
    case CallKind::Write:
      std::snprintf(code, sizeof code, "F%d", codeOfWrite(err));
      return std::string(code) + (closing ? " CLOSE(" : " WRITE(") + name + ")";
    case CallKind::Cut:
      std::snprintf(code, sizeof code, "F%d", codeOfWrite(err));
      return std::string(code) + " WRITE(" + name + ")";
    case CallKind::Close:
      return std::string(input ? "F6500" : "F6423") + " CLOSE(" + name + ")";
    default: return "";
  }
}

// The output file as a run that failed may leave it: a prefix of the clean
// file. After a failure in writing the file itself: whole blocks. After any
// other failure: whole lines, or the marker, whole records and the end
// marker. Or, for a file found in place, the old contents when the run wrote
// no hour.
void expectOutputFile(const SweepForm& form, const std::string& clean, const std::string& old,
                      const RunOutcome& outcome, bool writingItFailed) {
  auto found = outcome.files.find(form.output);
  if (found == outcome.files.end()) {
    EXPECT_FALSE(form.existing) << "an existing output file went missing";
    return;
  }
  const std::string& bytes = found->second;
  if (form.existing && bytes == old) return;
  if (writingItFailed) {
    EXPECT_EQ(bytes.size() % kBlockBytes, 0u) << bytes.size();
    EXPECT_EQ(bytes, clean.substr(0, bytes.size()));
  } else if (form.answer == "1\n") {
    EXPECT_EQ(bytes.size() % kLineBytes, 0u) << bytes.size();
    EXPECT_EQ(bytes, clean.substr(0, bytes.size()));
  } else {
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ((bytes.size() - 2) % kRecordBytes, 0u) << bytes.size();
    EXPECT_EQ(bytes.substr(0, bytes.size() - 1), clean.substr(0, bytes.size() - 1));
    EXPECT_EQ(bytes.back(), '\x82');
  }
}

struct KindFault {
  CallKind kind;
  std::string what;
  int err;
  bool survived;  // the run must end normally, as the clean run
};

const KindFault kSweepFaults[] = {
    {CallKind::Exists, "fail", EIO, false},     {CallKind::Open, "EACCES", EACCES, false},
    {CallKind::Create, "ENOSPC", ENOSPC, false}, {CallKind::Read, "EIO", EIO, false},
    {CallKind::Read, "partial", 0, true},       {CallKind::Write, "ENOSPC", ENOSPC, false},
    {CallKind::Write, "EIO", EIO, false},       {CallKind::Write, "partial", 0, true},
    {CallKind::Cut, "EROFS", EROFS, false},     {CallKind::Close, "EIO", EIO, false},
    {CallKind::Terminal, "fail", EIO, true},
};

TEST(FailureRun, SweepOfEveryCall) {
  if (!faultInjectionUnderTest()) GTEST_SKIP() << "needs the fault-injection test build";
  const std::size_t hours = 40;
  const FileSet inputs = {{"KVBMET.INP", kControl},
                          {"TOWER.MET", towerData(hours - 1) + kCautionRecord}};
  const std::string old = "contents of an earlier run\r\n";
  const SweepForm forms[] = {
      {"ASCII, new file", "1\n", "TOWER.ASC", false},
      {"ASCII, existing file", "1\n", "TOWER.ASC", true},
      {"binary, new file", "2\n", "TOWER.BIN", false},
      {"binary, existing file", "2\n", "TOWER.BIN", true},
  };
  for (const auto& form : forms) {
    SCOPED_TRACE(form.name);
    const FileSet files = form.existing ? with(inputs, {{form.output, old}}) : inputs;
    RunOutcome clean = traced(files, form.answer);
    ASSERT_EQ(clean.status, 0);
    ASSERT_EQ(clean.errors, "");
    // The test build with no fault is the program.
    RunOutcome real = runProgram({files, form.answer});
    ASSERT_EQ(real.output, clean.output);
    ASSERT_EQ(real.files, clean.files);
    const std::string cleanFile = clean.files[form.output];
    const std::vector<Call> calls = parseCalls(clean.calls);
    int outputHandle = -1;
    for (const auto& c : calls)
      if ((c.kind == CallKind::Open || c.kind == CallKind::Create) && c.name == form.output &&
          c.handle >= 0)
        outputHandle = c.handle;

    for (const auto& fault : kSweepFaults) {
      for (std::size_t i = 0; i < calls.size(); ++i) {
        const Call& call = calls[i];
        if (call.kind != fault.kind) continue;
        const std::string plan = std::string(kCallKindNames[static_cast<std::size_t>(call.kind)]) +
                                 ":" + std::to_string(call.number) + ":" + fault.what;
        SCOPED_TRACE(plan);
        RunOutcome outcome = runProgram(faulty(files, form.answer, plan));
        std::string stray;
        std::vector<std::string> reports = reportsIn(outcome.errors, stray);
        EXPECT_EQ(stray, "");
        if (fault.survived) {
          EXPECT_EQ(outcome.status, 0);
        }
        if (outcome.status == 0) {
          // Survived: then exactly as the clean run.
          EXPECT_TRUE(reports.empty());
          EXPECT_EQ(outcome.output, clean.output);
          EXPECT_EQ(outcome.files, clean.files);
          continue;
        }
        EXPECT_EQ(outcome.status, 1);
        ASSERT_EQ(reports.size(), 1u) << outcome.errors;
        const std::string expected = expectedReport(calls, i, fault.err);
        if (!expected.empty()) {
          EXPECT_EQ(reports[0], expected);
        }
        EXPECT_EQ(outcome.output, clean.output.substr(0, outcome.output.size()));
        const bool writingIt = (call.kind == CallKind::Write || call.kind == CallKind::Cut) &&
                               call.handle == outputHandle;
        expectOutputFile(form, cleanFile, old, outcome, writingIt);
        // Inputs are never touched.
        EXPECT_EQ(outcome.files["KVBMET.INP"], kControl);
        EXPECT_EQ(outcome.files["TOWER.MET"], inputs.at("TOWER.MET"));
      }
    }
  }
}

// ---------------------------------------------------------------------------
// A closed or full standard output.

TEST(FailureRun, ConsoleOutputFails) {
  const FileSet inputs = {{"KVBMET.INP", kControl},
                          {"TOWER.MET", kUnstableRecord + kStableRecord + kCautionRecord +
                                            kStableRecord}};
  const std::string writeFault = report("F6423", "WRITE(CON)", "write fault on device");
  RunCase closedFromStart{"standard output closed before the run",
                              {inputs, "1\n"},
                              "",
                              writeFault,
                              1,
                              inputs};
  closedFromStart.setup.outputKept = 0;
  // As "| head -c 10": the dialogue has gone out before the reader left,
  // the caution line of the third hour is refused; the two hours before it
  // are in the file, closed as at any end.
  RunCase headTen{"standard output closed after ten bytes, a caution line due",
                      {inputs, "1\n"},
                      kDialogue.substr(0, 10),
                      writeFault,
                      1,
                      with(inputs, {{"TOWER.ASC", kUnstableLine + kStableLine}})};
  headTen.setup.outputKept = 10;
  RunCase headTenBinary = headTen;
  headTenBinary.name = "the same with TOWER.BIN";
  headTenBinary.setup.input = "2\n";
  headTenBinary.files =
      with(inputs, {{"TOWER.BIN", cleanOutput(2, "2\n")}});
  RunCase fullDevice{"standard output on a full device",
                         {inputs, "1\n"},
                         "",
                         report("F6422", "WRITE(CON)", "no space left on device"),
                         1,
                         inputs};
  fullDevice.setup.outputDevice = "/dev/full";
  const std::vector<RunCase> cases = {
      closedFromStart,
      headTen,
      headTenBinary,
      fullDevice,
      // Write 8 is the control bytes of the caution line, 9 its text.
      {"the caution line's text refused on a full device",
       faulty(inputs, "1\n", "write:9:ENOSPC"),
       kDialogue + "\r\n",
       report("F6422", "WRITE(CON)", "no space left on device"),
       1,
       with(inputs, {{"TOWER.ASC", kUnstableLine + kStableLine}})},
      // The line left open by the caution line cannot be ended.
      {"the console's closing CR LF refused",
       faulty(inputs, "1\n", "write:11:EIO"),
       kDialogue + "\r\n" + kCautionText,
       report("F6423", "CLOSE(CON)", "write fault on device"),
       1,
       with(inputs, {{"TOWER.ASC", kUnstableLine + kStableLine + kCautionLine + kStableLine}})},
  };
  for (const auto& c : cases) expectRun(c);
}

// ---------------------------------------------------------------------------
// Bad input, whole runs of the program itself.

std::string garbage(std::size_t n, unsigned seed) {
  std::string bytes;
  for (std::size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    bytes += static_cast<char>(seed >> 16);
  }
  return bytes;
}

std::vector<RunCase> badInputCases() {
  const FileSet inputs = inputsOf(2);
  const std::string opened = kDialogue + "\r\n";
  const std::string bigLine(10 * 1024 * 1024, '7');
  std::string nested = "(2I3,";
  for (int i = 0; i < 16; ++i) nested += "1(";
  nested += "7F8.2";
  nested += std::string(16, ')') + ")";
  nested += std::string(80 - nested.size(), ' ');
  std::string tooDeep = "(";
  for (int i = 0; i < 17; ++i) tooDeep += "(";
  tooDeep += "2I3,7F8.2" + std::string(17, ')') + ")";
  auto control = [](const std::string& format) {
    return "0.01  2.0  10.0  20.0\r\n1 2 3 4 5 6 7\r\n" + format + "\r\n";
  };
  return {
      {"an empty control file",
       {{{"KVBMET.INP", ""}, {"TOWER.MET", towerData(2)}}, "1\n"},
       opened,
       report("F6501", "READ(KVBMET.INP)", "end of file encountered"),
       1,
       {{"KVBMET.INP", ""}, {"TOWER.MET", towerData(2)}, {"TOWER.ASC", ""}}},
      {"an empty tower data file",
       {{{"KVBMET.INP", kControl}, {"TOWER.MET", ""}}, "2\n"},
       opened,
       "",
       0,
       {{"KVBMET.INP", kControl}, {"TOWER.MET", ""}, {"TOWER.BIN", "\x4b\x82"}}},
      {"binary garbage as the control file",
       {{{"KVBMET.INP", garbage(4096, 1)}, {"TOWER.MET", towerData(2)}}, "1\n"},
       opened,
       report("F6103", "READ(KVBMET.INP)", "invalid REAL"),
       1,
       {{"KVBMET.INP", garbage(4096, 1)}, {"TOWER.MET", towerData(2)}, {"TOWER.ASC", ""}}},
      {"binary garbage as the tower data",
       {{{"KVBMET.INP", kControl}, {"TOWER.MET", garbage(4096, 2)}}, "1\n"},
       opened,
       report("F6101", "READ(TOWER.MET)", "invalid INTEGER"),
       1,
       {{"KVBMET.INP", kControl}, {"TOWER.MET", garbage(4096, 2)}, {"TOWER.ASC", ""}}},
      {"binary garbage as the answer",
       {inputs, garbage(300, 3)},
       opened,
       report("F6101", "READ(CON)", "invalid INTEGER"),
       1,
       inputs},
      {"a NUL inside a tower value",
       {{{"KVBMET.INP", kControl},
         {"TOWER.MET", kUnstableRecord + std::string("182  2  288.00    1.00  288.\0""0     .50"
                                                      "    1.25  288.00  287.50\r\n", 64)}},
        "1\n"},
       opened,
       report("F6103", "READ(TOWER.MET)", "invalid REAL"),
       1,
       {{"KVBMET.INP", kControl},
        {"TOWER.MET", kUnstableRecord + std::string("182  2  288.00    1.00  288.\0""0     .50"
                                                     "    1.25  288.00  287.50\r\n", 64)},
        {"TOWER.ASC", kUnstableLine}}},
      // A CR ends the data of its record, and only an LF ends the record: a
      // control file with CR line ends is one record, and its slots are
      // never reached.
      {"a control file with CR-only line ends",
       {{{"KVBMET.INP", "0.01  2.0  10.0  20.0\r1 2 3 4 5 6 7\r(2I3,7F8.2)\r"},
         {"TOWER.MET", towerData(2)}},
        "1\n"},
       opened,
       report("F6501", "READ(KVBMET.INP)", "end of file encountered"),
       1,
       {{"KVBMET.INP", "0.01  2.0  10.0  20.0\r1 2 3 4 5 6 7\r(2I3,7F8.2)\r"},
        {"TOWER.MET", towerData(2)},
        {"TOWER.ASC", ""}}},
      {"tower data with CR-only line ends is one record",
       {{{"KVBMET.INP", kControl},
         {"TOWER.MET", "182 14  300.00    3.00  299.00  123.00    4.00  298.50  301.00\r"
                       "182  2  288.00    1.00  288.50     .50    1.25  288.00  287.50\r"}},
        "1\n"},
       opened,
       "",
       0,
       {{"KVBMET.INP", kControl},
        {"TOWER.MET", "182 14  300.00    3.00  299.00  123.00    4.00  298.50  301.00\r"
                      "182  2  288.00    1.00  288.50     .50    1.25  288.00  287.50\r"},
        {"TOWER.ASC", kUnstableLine}}},
      {"a 10 MB tower record: the rest of the line is passed over",
       {{{"KVBMET.INP", kControl},
         {"TOWER.MET", kUnstableRecord.substr(0, 62) + bigLine + "\r\n" + kStableRecord}},
        "1\n"},
       opened,
       "",
       0,
       {{"KVBMET.INP", kControl},
        {"TOWER.MET", kUnstableRecord.substr(0, 62) + bigLine + "\r\n" + kStableRecord},
        {"TOWER.ASC", kUnstableLine + kStableLine}}},
      {"a 10 MB heights line",
       {{{"KVBMET.INP", "0.01  2.0  10.0  20.0 " + bigLine + "\r\n1 2 3 4 5 6 7\r\n(2I3,7F8.2)\r\n"},
         {"TOWER.MET", towerData(2)}},
        "1\n"},
       opened,
       "",
       0,
       {{"KVBMET.INP", "0.01  2.0  10.0  20.0 " + bigLine + "\r\n1 2 3 4 5 6 7\r\n(2I3,7F8.2)\r\n"},
        {"TOWER.MET", towerData(2)},
        {"TOWER.ASC", asciiLines(2)}}},
      {"a 10 MB answer line",
       {inputs, "2" + std::string(10 * 1024 * 1024, ' ') + "\n"},
       opened,
       "",
       0,
       with(inputs, {{"TOWER.BIN", cleanOutput(2, "2\n")}})},
      {"a format line of 80 characters of sixteen nested groups",
       {{{"KVBMET.INP", control(nested)}, {"TOWER.MET", towerData(2)}}, "1\n"},
       opened,
       "",
       0,
       {{"KVBMET.INP", control(nested)}, {"TOWER.MET", towerData(2)}, {"TOWER.ASC", asciiLines(2)}}},
      {"a format line of seventeen nested groups",
       {{{"KVBMET.INP", control(tooDeep)}, {"TOWER.MET", towerData(2)}}, "1\n"},
       opened,
       report("F6986", "READ(TOWER.MET)", "format nesting limit exceeded"),
       1,
       {{"KVBMET.INP", control(tooDeep)}, {"TOWER.MET", towerData(2)}, {"TOWER.ASC", ""}}},
  };
}

TEST(FailureRun, BadInput) {
  for (const auto& c : badInputCases()) expectRun(c);
}

// A million hours, the last with a bad value: the report comes at the last
// record, and every hour before it is in the file.
TEST(FailureRun, MillionHoursWithABadLastValue) {
  if (emulated()) GTEST_SKIP() << "too long a run for an emulated host";
  const std::size_t hours = 1000000;
  std::string tower = towerData(hours - 1);
  tower += "182  2  288.00    1.00  288.50     .50    1.2.5  288.00  287.50\r\n";
  RunSetup setup{{{"KVBMET.INP", kControl}, {"TOWER.MET", std::move(tower)}}, "1\n"};
  setup.timeLimit = 120;
  RunOutcome outcome = runProgram(setup);
  EXPECT_EQ(outcome.output, kDialogue + "\r\n");
  EXPECT_EQ(outcome.errors, report("F6103", "READ(TOWER.MET)", "invalid REAL"));
  EXPECT_EQ(outcome.status, 1);
  const std::string& ascii = outcome.files["TOWER.ASC"];
  ASSERT_EQ(ascii.size(), (hours - 1) * kLineBytes);
  const std::string pair = kUnstableLine + kStableLine;
  for (std::size_t at = 0; at + pair.size() <= ascii.size(); at += pair.size())
    ASSERT_EQ(ascii.compare(at, pair.size(), pair), 0) << "at byte " << at;
  EXPECT_EQ(ascii.substr(ascii.size() - kLineBytes), kUnstableLine);
}

// A terminal test that fails takes the console for redirected streams: the
// bytes on standard output stay those of the terminal run.
TEST(FailureRun, TerminalTestFails) {
  if (!faultInjectionUnderTest()) GTEST_SKIP() << "needs a pseudo-terminal and the fault-injection test build";
  const FileSet inputs = {{"KVBMET.INP", kControl},
                          {"TOWER.MET", kUnstableRecord + kCautionRecord}};
  for (const char* plan : {"terminal:1:fail", "terminal:2:fail", "terminal:1+:fail"}) {
    SCOPED_TRACE(plan);
    RunSetup setup = faulty(inputs, "1\n", plan);
    setup.terminal = true;
    RunOutcome outcome = runProgram(setup);
    EXPECT_EQ(outcome.output, kDialogue + "\r\n" + kCautionText + "\r\n");
    EXPECT_EQ(outcome.errors, "");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.files, with(inputs, {{"TOWER.ASC", kUnstableLine + kCautionLine}}));
  }
}

// A plan the test build cannot read stops it before the program starts.
TEST(FailureRun, FaultyPlanIsRefused) {
  if (!faultInjectionUnderTest()) GTEST_SKIP() << "needs the fault-injection test build";
  RunOutcome outcome = runProgram(faulty(inputsOf(1), "1\n", "write:0:EIO"));
  EXPECT_EQ(outcome.status, 99);
  EXPECT_EQ(outcome.output, "");
  EXPECT_NE(outcome.errors.find("the call number must be 1 or more"), std::string::npos);
}

}  // namespace
