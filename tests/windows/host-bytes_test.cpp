// Whole runs whose bytes depend most on the host's files and streams: bytes
// that a text-mode stream would translate, cutting and keeping existing
// files, directories in the place of files and DOS line and file ends. The
// same table runs against the Linux program and against towerflux.exe.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/harness.h"

namespace {

const std::string kControl =
    "0.01  2.0  10.0  20.0\r\n"
    "1 2 3 4 5 6 7\r\n"
    "(2I3,7F8.2)\r\n";

// A stable hour on day 10, hour 26: the day is the byte LF and the hour the
// byte Ctrl-Z in TOWER.BIN, which a text-mode stream would turn into CR LF
// or take for the end of the file.
const std::string kRecord =
    " 10 26  288.00    1.00  288.50     .50    1.25  288.00  287.50";
const std::string kLine =
    "   10   26      .500     1.250   288.309   287.848      .035      .000\r\n";

std::string bytes(std::initializer_list<unsigned> values) {
  std::string out;
  for (unsigned v : values) out.push_back(static_cast<char>(v));
  return out;
}

// The marker, one framed record (IDAY, IHOUR, CARRY .5, U2 1.25, THB12
// 288.30878, THB03 287.84802, DTHDZ .0348, HO 0) and the end marker.
const std::string kBinary = bytes({
    0x4b, 0x20,                                      //
    0x0a, 0x00, 0x00, 0x00, 0x1a, 0x00, 0x00, 0x00,  // IDAY, IHOUR
    0x00, 0x00, 0x00, 0x3f, 0x00, 0x00, 0xa0, 0x3f,  // CARRY, U2
    0x86, 0x27, 0x90, 0x43, 0x8c, 0xec, 0x8f, 0x43,  // THB12, THB03
    0x72, 0x8a, 0x0e, 0x3d, 0x00, 0x00, 0x00, 0x00,  // DTHDZ, HO
    0x20, 0x82});

const std::string kDialogue =
    "Form of output data: \r\n  1 = ASCII \r\n  2 = BINARY\r\nEnter 1 or 2: \r\n";

std::string report(const std::string& code, const std::string& where,
                   const std::string& message) {
  return "\r\nrun-time error " + code + ": " + where + "\r\n- " + message + "\r\n";
}

FileSet with(FileSet files, const FileSet& more) {
  for (const auto& [name, content] : more) files[name] = content;
  return files;
}

struct HostCase {
  std::string name;
  RunSetup setup;
  std::string output;
  std::string errors;
  int status;
  FileSet files;  // every file after the run, inputs included
};

std::vector<HostCase> hostCases() {
  const FileSet inputs = {{"KVBMET.INP", kControl}, {"TOWER.MET", kRecord + "\r\n"}};
  const FileSet lfInputs = {{"KVBMET.INP", "0.01 2.0 10.0 20.0\n1 2 3 4 5 6 7\n(2I3,7F8.2)\n"},
                            {"TOWER.MET", kRecord + "\n" + kRecord}};
  const FileSet dosEnd = {{"KVBMET.INP", kControl},
                          {"TOWER.MET", kRecord + "\r\n" + bytes({0x1a, 0x1a, 0x00})}};
  const std::string oldOutput = std::string(300, 'x') + "\r\n";
  const FileSet shortControl = {{"KVBMET.INP", "0.01  2.0  10.0\r\n"},
                                {"TOWER.MET", kRecord + "\r\n"},
                                {"TOWER.ASC", oldOutput}};
  return {
      {"binary record holding LF and Ctrl-Z bytes is written untranslated",
       {inputs, "2\r\n"},
       kDialogue,
       "",
       0,
       with(inputs, {{"TOWER.BIN", kBinary}})},
      {"an existing longer output file is cut to the hours of the run",
       {with(inputs, {{"TOWER.ASC", oldOutput}}), "1\r\n"},
       kDialogue,
       "",
       0,
       with(inputs, {{"TOWER.ASC", kLine}})},
      {"an existing output file is kept whole when the run fails before its first hour",
       {shortControl, "1\r\n"},
       kDialogue,
       report("F6501", "READ(KVBMET.INP)", "end of file encountered"),
       1,
       shortControl},
      {"a directory in the place of the output file",
       {with(inputs, {{"TOWER.BIN/", ""}}), "2\r\n"},
       kDialogue,
       report("F6414", "OPEN(TOWER.BIN)", "access not allowed"),
       1,
       with(inputs, {{"TOWER.BIN/", ""}})},
      {"a directory in the place of the control file",
       {{{"KVBMET.INP/", ""}, {"TOWER.MET", kRecord}}, "1\r\n"},
       "",
       report("F6414", "OPEN(KVBMET.INP)", "access not allowed"),
       1,
       {{"KVBMET.INP/", ""}, {"TOWER.MET", kRecord}}},
      {"lines ending in LF alone, the last one without its line end",
       {lfInputs, "1\n"},
       kDialogue,
       "",
       0,
       with(lfInputs, {{"TOWER.ASC", kLine + kLine}})},
      {"Ctrl-Z and NUL bytes at the end of the data file are not data",
       {dosEnd, "1\r\n"},
       kDialogue,
       "",
       0,
       with(dosEnd, {{"TOWER.ASC", kLine}})},
      {"Ctrl-Z just before the line end of the answer ends the console input",
       {inputs, "1" + bytes({0x1a}) + "\r\n"},
       kDialogue,
       report("F6501", "READ(CON)", "end of file encountered"),
       1,
       inputs},
  };
}

TEST(WholeRunHostBytes, FilesAndStreams) {
  for (const auto& c : hostCases()) {
    SCOPED_TRACE(c.name);
    RunOutcome outcome = runProgram(c.setup);
    EXPECT_EQ(outcome.output, c.output);
    EXPECT_EQ(outcome.errors, c.errors);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.files, c.files);
  }
}

}  // namespace
