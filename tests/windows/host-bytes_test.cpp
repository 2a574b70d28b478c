// Whole runs whose bytes depend most on the host's streams: bytes that a
// text-mode stream would translate or take for the end of a file, and an
// existing output file that a failed run must leave whole. The same table
// runs against the Linux program and against towerflux.exe.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/fixtures.h"

namespace {

using namespace e2e;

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

const std::string kOpened = kDialogue + "\r\n";

std::vector<RunCase> hostCases() {
  const FileSet inputs = {{"KVBMET.INP", kControl}, {"TOWER.MET", kRecord + "\r\n"}};
  const std::string oldOutput = std::string(300, 'x') + "\r\n";
  const FileSet shortControl = {{"KVBMET.INP", "0.01  2.0  10.0\r\n"},
                                {"TOWER.MET", kRecord + "\r\n"},
                                {"TOWER.ASC", oldOutput}};
  return {
      {"binary record holding LF and Ctrl-Z bytes is written untranslated",
       {inputs, "2\r\n"},
       kOpened,
       "",
       0,
       with(inputs, {{"TOWER.BIN", kBinary}})},
      {"an existing output file is kept whole when the run fails before its first hour",
       {shortControl, "1\r\n"},
       kOpened,
       report("F6501", "READ(KVBMET.INP)", "end of file encountered"),
       1,
       shortControl},
      {"Ctrl-Z just before the line end of the answer ends the console input",
       {inputs, "1" + bytes({0x1a}) + "\r\n"},
       kOpened,
       report("F6501", "READ(CON)", "end of file encountered"),
       1,
       inputs},
  };
}

TEST(WholeRunHostBytes, FilesAndStreams) {
  for (const auto& c : hostCases()) expectRun(c);
}

}  // namespace
