// Whole runs of the companion tools: the dump of both output forms, broken
// files, the drawing, the check of a run, and their command lines.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/fixtures.h"
#include "e2e/harness.h"
#include "e2e/xml-check.h"
#include "output/binary-hour.h"
#include "output/output-file.h"

namespace {

// The path goes unchanged into RunSetup::program, because toolUnderTest in the harness compares it
// with this same macro to decide whether a tool from TOWERFLUX_E2E_TOOL_DIR takes its place. A
// path spelled another way would run as given. The same holds for kCheck.
const std::string kDump = TOWERFLUX_DUMP_PROGRAM;
const std::string kCheck = TOWERFLUX_CHECK_PROGRAM;

// Takes ints so that values above 0x7F can be written without a narrowing error in the braces.
// Bytes are appended one at a time, so zeros inside a record are kept; a plain string literal
// turned into a std::string would end at the first zero.
std::string bytesOf(std::initializer_list<int> values) {
  std::string bytes;
  for (int v : values) bytes.push_back(static_cast<char>(v));
  return bytes;
}

// The two hourly records of day 152, hours 13 and 14, as TOWER.BIN (70
// bytes) and as TOWER.ASC.
const std::string kRecord1 = bytesOf({0x20, 0x98, 0, 0, 0, 0x0D, 0, 0, 0, 0, 0, 0xC0, 0x3F,
                                      0, 0, 0x50, 0x40, 0, 0xC0, 0x93, 0x43, 0, 0, 0x94, 0x43,
                                      0, 0, 0, 0xBE, 0, 0x40, 0x16, 0x43, 0x20});
// A record is 34 bytes: the length byte 0x20, 32 data bytes, and the length byte again. The
// broken-file tests rely on that size for their offsets.
const std::string kRecord2 = bytesOf({0x20, 0x98, 0, 0, 0, 0x0E, 0, 0, 0, 0, 0, 0, 0x40,
                                      0, 0, 0x90, 0x40, 0, 0xA0, 0x94, 0x43, 0, 0x40, 0x95, 0x43,
                                      0, 0, 0x80, 0xBE, 0, 0, 0, 0, 0x20});
// 1 + 34 + 34 + 1 = 70 bytes. The second record's leading length byte is therefore at offset 35,
// its trailing one at 68 and the end marker at 69, the offsets the expected messages name. The
// records must be defined above this line, since constants in one source file are initialised in
// order of definition.
const std::string kExampleBin = "\x4B" + kRecord1 + kRecord2 + "\x82";
const std::string kExampleAsc =
    "  152   13     1.500     3.250   295.500   296.000     -.125   150.250\r\n"
    "  152   14     2.000     4.500   297.250   298.500     -.250      .000\r\n";
// The header is expected even when the file holds no record, and also under --hex. With --year a
// time column comes first, so that test spells out its own header.
const std::string kHeader = "day,hour,carry,u2,thb12,thb03,dthdz,ho\n";
const std::string kExampleCsv = kHeader +
                                "152,13,1.5,3.25,295.5,296,-0.125,150.25\n"
                                "152,14,2,4.5,297.25,298.5,-0.25,0\n";
// What standard output must still hold when the example breaks anywhere inside its second record:
// the header and the one hour before the break.
const std::string kRecord1Csv = kHeader + "152,13,1.5,3.25,295.5,296,-0.125,150.25\n";

using e2e::kCautionRecord;
using e2e::kControl;
using e2e::kStableRecord;
using e2e::kUnstableRecord;

// Unlike e2e::RunCase, a row has no expected file set, so files the tool leaves behind go
// unchecked here. Tests that care about them call runProgram themselves.
struct ToolCase {
  std::string name;
  RunSetup setup;
  std::string output;
  std::string errors;
  // In these tables 0 means the tool did its work, 1 a file that is missing, broken or of the
  // wrong kind, or a run that would stop, and 2 a command line the tool refuses.
  int status;
};

// The expectations are non-fatal, so a wrong status still shows the text that explains it, and
// later rows still run. There is no missingFacility check as in expectRun, so rows must not ask
// for a terminal, a resource limit or another condition that some hosts lack.
void expectTool(const ToolCase& c) {
  SCOPED_TRACE(c.name);
  RunOutcome outcome = runProgram(c.setup);
  EXPECT_EQ(outcome.output, c.output);
  EXPECT_EQ(outcome.errors, c.errors);
  EXPECT_EQ(outcome.status, c.status);
}

// With no arguments the tool has to find TOWER.BIN or TOWER.ASC in its run directory by itself.
// Standard input stays an empty file unless the caller sets it.
RunSetup dump(FileSet files, std::vector<std::string> arguments = {}) {
  RunSetup setup;
  setup.files = std::move(files);
  setup.program = kDump;
  setup.arguments = std::move(arguments);
  return setup;
}

// Built on dump and then given the other program, so a default added there reaches the check runs
// too.
RunSetup check(FileSet files, std::vector<std::string> arguments = {}) {
  RunSetup setup = dump(std::move(files), std::move(arguments));
  setup.program = kCheck;
  return setup;
}

// The path is relative to the source tree, which makes the tests independent of the directory they
// start in. Binary mode keeps the line ends as stored. A file that cannot be opened gives an empty
// string, noticed only by the expectations of the caller.
std::string readSource(const std::string& path) {
  std::ifstream in(std::string(TOWERFLUX_SOURCE_DIR) + "/" + path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A whole run of the program on the given inputs with the given answer.
FileSet runProgramOn(const FileSet& inputs, const std::string& answer) {
  // The program member is left empty, which makes the harness start the program under test and not
  // a companion tool.
  RunSetup setup;
  setup.files = inputs;
  // The answer to the output-form question: 1 writes TOWER.ASC, 2 writes TOWER.BIN.
  setup.input = answer + "\n";
  RunOutcome outcome = runProgram(setup);
  // A fatal ASSERT needs a function that returns void, so a failed run is recorded here and the
  // files are returned all the same.
  EXPECT_EQ(outcome.status, 0) << outcome.errors;
  return outcome.files;
}

// The LF case takes columns 1-70 of both lines and puts a bare LF after each, giving lines of 71
// bytes; two such lines must still bring one note, not two. In the asterisk case the day, the
// carry and the heat flux are asterisks, so those CSV fields are empty while their commas stay.
TEST(DumpTool, BothFormsOfTheSameHours) {
  std::vector<ToolCase> cases = {
      {"the 70-byte TOWER.BIN", dump({{"TOWER.BIN", kExampleBin}}), kExampleCsv, "", 0},
      {"TOWER.ASC of the same hours", dump({{"TOWER.ASC", kExampleAsc}}), kExampleCsv, "", 0},
      {"told apart by content, not by name", dump({{"hours.dat", kExampleBin}}, {"hours.dat"}),
       kExampleCsv, "", 0},
      {"bit patterns",
       dump({{"TOWER.BIN", kExampleBin}}, {"--hex"}),
       kHeader +
           "0x00000098,0x0000000D,0x3FC00000,0x40500000,0x4393C000,0x43940000,0xBE000000,"
           "0x43164000\n"
           "0x00000098,0x0000000E,0x40000000,0x40900000,0x4394A000,0x43954000,0xBE800000,"
           "0x00000000\n",
       "", 0},
      {"a file without records", dump({{"TOWER.BIN", "\x4B\x82"}}), kHeader, "", 0},
      {"an empty TOWER.ASC", dump({{"TOWER.ASC", ""}}), kHeader, "", 0},
      {"TOWER.ASC with LF line ends, noted once",
       dump({{"TOWER.ASC", kExampleAsc.substr(0, 70) + "\n" + kExampleAsc.substr(72, 70) + "\n"}}),
       kExampleCsv,
       "towerflux-dump: TOWER.ASC: lines end with LF alone, not CR LF as the program writes "
       "them; read so\n",
       0},
      {"asterisks leave the field empty",
       dump({{"TOWER.ASC",
              "*****   -5**********     4.000   299.559   299.848     -.115**********\r\n"}}),
       kHeader + ",-5,,4,299.559,299.848,-0.115,\n", "", 0},
  };
  for (const auto& c : cases) expectTool(c);
}

TEST(DumpTool, BrokenFilesShowTheRecordsBeforeTheBreak) {
  std::string corrupted = kExampleBin;
  // Offset 68 is the trailing length byte of the second record: 1 byte of file start, 34 of the
  // first record, then 1 + 32 before it. The data of that record are whole, but it must not be
  // shown because its two length bytes differ.
  corrupted[68] = '\x21';
  std::vector<ToolCase> cases = {
      {"TOWER.BIN cut inside its second record",
       dump({{"TOWER.BIN", kExampleBin.substr(0, 50)}}), kRecord1Csv,
       "towerflux-dump: TOWER.BIN: byte offset 50: expected 32 data bytes and the trailing "
       "length byte 0x20 of the segment at offset 35, found the end of the file; 1 record "
       "before it shown\n",
       1},
      {"TOWER.BIN without its end marker", dump({{"TOWER.BIN", kExampleBin.substr(0, 69)}}),
       kExampleCsv,
       "towerflux-dump: TOWER.BIN: byte offset 69: expected a length byte (0x00 to 0x81) or "
       "the end marker 0x82, found the end of the file; 2 records before it shown\n",
       1},
      {"a trailing length byte changed", dump({{"TOWER.BIN", corrupted}}), kRecord1Csv,
       "towerflux-dump: TOWER.BIN: byte offset 68: expected the trailing length byte 0x20 "
       "matching the leading one at offset 35, found 0x21; 1 record before it shown\n",
       1},
      {"a well-framed record that is no hour",
       dump({{"TOWER.BIN", "\x4B" + kRecord1 + std::string("\x01\x07\x01\x82", 4)}}),
       kRecord1Csv,
       "towerflux-dump: TOWER.BIN: byte offset 35: expected an hourly record of 32 data "
       "bytes, found a record of 1; 1 record before it shown\n",
       1},
      {"TOWER.ASC cut inside a line", dump({{"TOWER.ASC", kExampleAsc.substr(0, 100)}}),
       kRecord1Csv,
       "towerflux-dump: TOWER.ASC: byte offset 100: expected the rest of the 72 bytes of line "
       "2, found the end of the file after 28; 1 record before it shown\n",
       1},
      {"TOWER.ASC whose second line ends otherwise than its first",
       dump({{"TOWER.ASC", kExampleAsc.substr(0, 142) + "\n\n"}}), kRecord1Csv,
       "towerflux-dump: TOWER.ASC: byte offset 142: expected CR LF in columns 71-72 of line 2, "
       "found \"\\x0A\\x0A\"; 1 record before it shown\n",
       1},
      {"TOWER.ASC with LF line ends cut inside a line",
       dump({{"TOWER.ASC", kExampleAsc.substr(0, 70) + "\n\n"}}), kRecord1Csv,
       "towerflux-dump: TOWER.ASC: lines end with LF alone, not CR LF as the program writes "
       "them; read so\n"
       "towerflux-dump: TOWER.ASC: byte offset 72: expected the rest of the 71 bytes of line 2, "
       "found the end of the file after 1; 1 record before it shown\n",
       1},
      {"a letter in a field of TOWER.ASC",
       dump({{"TOWER.ASC",
              kExampleAsc.substr(0, 72) +
                  "  152   14     2.000     4.500   2x7.250   298.500     -.250      .000\r\n"}}),
       kRecord1Csv,
       "towerflux-dump: TOWER.ASC: byte offset 102: expected THB12 as a number with three "
       "decimals or asterisks in columns 31-40 of line 2, found \"   2x7.250\"; 1 record "
       "before it shown\n",
       1},
  };
  for (const auto& c : cases) expectTool(c);
}

// Each real of TOWER.ASC is the real of TOWER.BIN with three decimals: the
// two dumps of runs on the same data agree hour by hour, to that precision.
TEST(DumpTool, DumpsOfBothFormsOfARunAgree) {
  const FileSet inputs = {{"KVBMET.INP", readSource("examples/KVBMET.INP")},
                          {"TOWER.MET", readSource("examples/TOWER.MET")}};
  // The returned map is a non-const temporary, so [] can be used on it and the string is copied
  // out before it goes. If the run wrote no such file, [] gives an empty string, and the row count
  // below fails instead of an exception being thrown.
  const std::string ascii = runProgramOn(inputs, "1")["TOWER.ASC"];
  const std::string binary = runProgramOn(inputs, "2")["TOWER.BIN"];
  RunOutcome fromAscii = runProgram(dump({{"TOWER.ASC", ascii}}));
  RunOutcome fromBinary = runProgram(dump({{"TOWER.BIN", binary}}));
  // Fatal, because comparing the rows of a dump that failed would only bury its error text.
  ASSERT_EQ(fromAscii.status, 0) << fromAscii.errors;
  ASSERT_EQ(fromBinary.status, 0) << fromBinary.errors;

  // Splits the CSV into lines and cells. getline yields no cell after a final comma, so a row
  // whose last field is empty comes out one short and is caught by the check for 8 fields.
  auto rows = [](const std::string& csv) {
    std::vector<std::vector<std::string>> table;
    std::istringstream lines(csv);
    for (std::string line; std::getline(lines, line);) {
      std::vector<std::string> fields;
      std::istringstream cells(line);
      for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(cell);
      table.push_back(fields);
    }
    return table;
  };
  auto a = rows(fromAscii.output), b = rows(fromBinary.output);
  // The example data hold 72 hours, and the header makes 73 rows. The sizes are settled before the
  // loop because it indexes both tables with the same row number.
  ASSERT_EQ(a.size(), 73u);
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(a[0], b[0]);
  // Starts at 1 because row 0 is the header, whose names std::stod could not read.
  for (std::size_t r = 1; r < a.size(); ++r) {
    SCOPED_TRACE("record " + std::to_string(r));
    // Fatal, since the lines below index fields 0 to 7 of both rows.
    ASSERT_EQ(a[r].size(), 8u);
    ASSERT_EQ(b[r].size(), 8u);
    // Day and hour are integers in both forms and so must agree as text; the reals after them get
    // a tolerance because TOWER.ASC has rounded them.
    EXPECT_EQ(a[r][0], b[r][0]);
    EXPECT_EQ(a[r][1], b[r][1]);
    // Half a unit of the third decimal, and the last bit of a 32-bit real.
    for (std::size_t k = 2; k < 8; ++k)
      EXPECT_NEAR(std::stod(a[r][k]), std::stod(b[r][k]), 0.0005 + 1e-6) << kFieldNames[k];
  }
}

// A TOWER.BIN of the given hours.
std::string binaryOf(const std::vector<HourResult>& hours) {
  // Builds the same framing as kExampleBin: the start byte, a segment for every hour, the end
  // marker. An empty list gives the two-byte file without records.
  std::string bytes = "\x4B";
  for (const HourResult& h : hours) {
    const HourBytes data = encodeHourResult(h);
    // The length is written as a fixed 0x20 on both sides, so it is right only while
    // encodeHourResult gives 32 bytes. A change to the size of an hour must change these two lines
    // as well.
    bytes += '\x20';
    bytes.append(reinterpret_cast<const char*>(data.data()), data.size());
    bytes += '\x20';
  }
  return bytes + "\x82";
}

// Hours from day 1 hour 1 on, on past the end of a 365-day year, with a
// heat flux that reaches 500 W/m2 at noon and is 0 at night.
std::vector<HourResult> hoursFromNewYear(int count) {
  std::vector<HourResult> hours;
  for (int k = 0; k < count; ++k) {
    HourResult h;
    // Evaluated from left to right: k = 8759 gives 364 and so day 365, and k = 8760 gives 365 %
    // 365 = 0, which is day 1 again. The 9000-hour case therefore runs 240 hours into a second
    // year.
    h.IDAY = k / 24 % 365 + 1;
    h.IHOUR = k % 24 + 1;
    // Hour 12 gives 500, hours 10 and 14 give 420, hours 8 and 16 give 340, and the rest of the
    // day 0. The flux thus crosses 400 W/m2, which the scaling test needs in order to see the
    // reference line.
    h.HO = h.IHOUR >= 8 && h.IHOUR <= 16 ? 500.0f - 40.0f * std::abs(h.IHOUR - 12) : 0.0f;
    // Negative by day and positive by night, so the DTHDZ data lie on both sides of zero.
    h.DTHDZ = h.HO > 0 ? -0.2f : 0.05f;
    hours.push_back(h);
  }
  return hours;
}

// A parsed drawing with a lookup by element name and class. The pointers that of() returns lead
// into xml.elements, so the Drawing must outlive them; the tests keep it in a named variable for
// that reason.
struct Drawing {
  XmlCheck xml;
  std::vector<const XmlElement*> of(const std::string& name, const std::string& className) const {
    std::vector<const XmlElement*> found;
    for (const auto& e : xml.elements) {
      auto c = e.attributes.find("class");
      // An empty className accepts an element with any class or none. Otherwise the whole
      // attribute must be equal: class="grid major" would not match "grid".
      const bool classMatches =
          className.empty() || (c != e.attributes.end() && c->second == className);
      if (e.name == name && classMatches)
        found.push_back(&e);
    }
    return found;
  }
};

// Runs the dump with --svg and parses the file it writes. The checks are non-fatal because the
// function returns a value; if no file was made, [] hands checkXml an empty text and the failures
// are recorded against that.
Drawing draw(const std::string& binary) {
  RunOutcome outcome = runProgram(dump({{"TOWER.BIN", binary}}, {"--svg", "hours.svg"}));
  EXPECT_EQ(outcome.status, 0) << outcome.errors;
  EXPECT_EQ(outcome.files.count("hours.svg"), 1u);
  Drawing d{checkXml(outcome.files["hours.svg"])};
  EXPECT_TRUE(d.xml.wellFormed) << d.xml.problem;
  // An empty text may give no elements at all, and indexing the first one would then be undefined.
  if (!d.xml.elements.empty()) {
    EXPECT_EQ(d.xml.elements[0].name, "svg");
  }
  return d;
}

// Points are separated by blanks and written as x,y. The count rises in the loop header, so the
// body holds just the check for the comma. An element without a points attribute makes at() throw,
// while an empty attribute counts as 0.
std::size_t pointCount(const XmlElement& e) {
  std::istringstream points(e.attributes.at("points"));
  std::size_t count = 0;
  for (std::string point; points >> point; ++count)
    EXPECT_NE(point.find(','), std::string::npos) << point;
  return count;
}

// Up to one record per pixel column, each panel is one polyline of one
// point per record; more records make a band of the lowest and highest value
// of each column. Both panels and the axes are there whatever the count.
TEST(DumpTool, DrawingFitsTheNumberOfRecords) {
  const FileSet inputs = {{"KVBMET.INP", readSource("examples/KVBMET.INP")},
                          {"TOWER.MET", readSource("examples/TOWER.MET")}};
  struct DrawCase {
    std::string name;
    std::string file;
    std::size_t polylinePoints;  // 0: no polyline
    bool band;
  };
  // 840 is the number of pixel columns, so 840 hours are the largest count still drawn point by
  // point. 9000 hours, more than ten to a column, must switch to the band.
  const std::vector<DrawCase> cases = {
      {"a run of 72 hours", runProgramOn(inputs, "2")["TOWER.BIN"], 72, false},
      {"one record", "\x4B" + kRecord1 + "\x82", 1, false},
      {"no record", "\x4B\x82", 0, false},
      {"840 hours, one per pixel column", binaryOf(hoursFromNewYear(840)), 840, false},
      {"more than a year of hours", binaryOf(hoursFromNewYear(9000)), 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Drawing d = draw(c.file);
    std::vector<std::string> panels;
    // Compared as a vector, so the order counts too: HO comes first. The scaling test depends on
    // this when it takes the first reference line as the one of HO.
    for (const XmlElement* e : d.of("g", "panel")) panels.push_back(e->attributes.at("data-field"));
    EXPECT_EQ(panels, (std::vector<std::string>{"HO", "DTHDZ"}));
    const auto lines = d.of("polyline", "series");
    const auto bands = d.of("polygon", "band");
    // Two means one series in each panel. With no record, or with a band, there must be none.
    EXPECT_EQ(lines.size(), c.polylinePoints > 0 ? 2u : 0u);
    for (const XmlElement* e : lines) EXPECT_EQ(pointCount(*e), c.polylinePoints);
    EXPECT_EQ(bands.size(), c.band ? 2u : 0u);
    for (const XmlElement* e : bands) {
      // The band has a lowest and a highest value per column, hence at most 2 * 840 = 1680 points
      // however many hours there are. The lower bound shows that it is not thinned out to a few
      // columns.
      const std::size_t points = pointCount(*e);
      EXPECT_GT(points, 800u);
      EXPECT_LE(points, 2u * 840u);
    }
    // A line through one point has no length to show, so a single record is also marked by a
    // circle in each panel.
    EXPECT_EQ(d.of("circle", "point").size(), c.polylinePoints == 1 ? 2u : 0u);
    // Lower bounds only, so the choice of tick steps can change without breaking the test.
    EXPECT_GE(d.of("line", "grid").size(), 6u);
    EXPECT_GE(d.of("text", "tick").size(), 6u);
    EXPECT_EQ(d.of("g", "x-axis").size(), 1u);
  }
}

// The HO axis follows the data: the 400 W/m2 line is drawn only where it
// falls inside, and noted where it does not; DTHDZ keeps its zero line.
TEST(DumpTool, DrawingScalesHOToTheData) {
  // Gives the y of each reference line in document order. For the hot drawing that is the 400 W/m2
  // line and then the zero line of DTHDZ; for the cool one, the zero line alone.
  auto heights = [](const Drawing& d) {
    std::vector<double> ys;
    for (const XmlElement* e : d.of("line", "reference"))
      ys.push_back(std::stod(e->attributes.at("y1")));
    return ys;
  };
  const Drawing hot = draw(binaryOf(hoursFromNewYear(48)));
  EXPECT_EQ(heights(hot).size(), 2u);
  EXPECT_TRUE(hot.of("text", "note").empty());
  // The example hours reach just 150.25 W/m2, so the 400 line lies outside the HO axis and a note
  // takes its place.
  const Drawing cool = draw("\x4B" + kRecord1 + kRecord2 + "\x82");
  EXPECT_EQ(heights(cool).size(), 1u);
  EXPECT_EQ(cool.of("text", "note").size(), 1u);
  // In the hot drawing the 400 line stands near the top of the HO panel,
  // which reaches only a little above 500.
  const XmlElement* frame = hot.of("rect", "").at(1);
  const double top = std::stod(frame->attributes.at("y"));
  const double height = std::stod(frame->attributes.at("height"));
  // SVG y grows downward, so the difference is the distance below the top of the frame. On an axis
  // from 0 to 500 the 400 line lies at 0.2 of the height; the limit of 0.35 would be reached with
  // an axis up to about 615.
  EXPECT_LT(heights(hot)[0] - top, height * 0.35);
}

TEST(DumpTool, CommandLine) {
  // Ends the messages for a faulty command line, which go with exit status 2. Missing files give
  // status 1 and no such hint, as the two rows without it show.
  const std::string usage = "\nTry 'towerflux-dump --help'.\n";
  std::vector<ToolCase> cases = {
      {"an unknown option", dump({{"TOWER.BIN", kExampleBin}}, {"--csv"}), "",
       "towerflux-dump: unknown option '--csv'" + usage, 2},
      {"--svg without its file", dump({{"TOWER.BIN", kExampleBin}}, {"--svg"}), "",
       "towerflux-dump: option '--svg' needs a file name" + usage, 2},
      {"two files", dump({{"TOWER.BIN", kExampleBin}}, {"TOWER.BIN", "TOWER.BIN"}), "",
       "towerflux-dump: only one file can be shown at a time" + usage, 2},
      {"both output files here and none named",
       dump({{"TOWER.BIN", kExampleBin}, {"TOWER.ASC", kExampleAsc}}), "",
       "towerflux-dump: both TOWER.BIN and TOWER.ASC are here; name the one to show" + usage, 2},
      {"no output file here", dump({}), "",
       "towerflux-dump: neither TOWER.BIN nor TOWER.ASC is here\n", 1},
      {"a file that does not exist", dump({}, {"TOWER.BIN"}), "",
       "towerflux-dump: TOWER.BIN: cannot read: No such file or directory\n", 1},
      {"a name after -- is a file", dump({{"--hex", kExampleBin}}, {"--", "--hex"}),
       kExampleCsv, "", 0},
      {"the version", dump({}, {"--version"}), "towerflux-dump (towerflux) 0.1.0\n", "", 0},
  };
  // Made outside the table because dump() has no parameter for standard input. The directory is
  // empty, so the rows can come from the input alone.
  RunSetup fromInput = dump({}, {"-"});
  fromInput.input = kExampleBin;
  cases.push_back({"- reads standard input", fromInput, kExampleCsv, "", 0});
  for (const auto& c : cases) expectTool(c);
  RunOutcome help = runProgram(dump({}, {"--help"}));
  EXPECT_EQ(help.status, 0);
  // Only the first line of the help is fixed here, which leaves the rest of the text free to
  // change.
  EXPECT_TRUE(help.output.starts_with("Usage: towerflux-dump [OPTION]... [FILE]\n"));
  EXPECT_EQ(help.errors, "");
}

// What a new user tries first: a drawing where none can be written, the
// drawing over the file it shows, an input file of the program for an
// output file.
TEST(DumpTool, RoughEdges) {
  // Shared by the column-bound and the comma-separated tower data, which must be recognised alike.
  // The tool tells them by content, and the message points to towerflux-check.
  const std::string towerMessage =
      "towerflux-dump: TOWER.MET: this looks like tower data (TOWER.MET), an input of "
      "towerflux, not one of its output files TOWER.BIN or TOWER.ASC; towerflux-check tells "
      "what a run on it would give\n";
  // The first two rows differ in status: an unwritable drawing is a failure of the run (1), while
  // a drawing named over its own source is a faulty command line (2). In neither may the CSV
  // appear on standard output.
  std::vector<ToolCase> cases = {
      {"a drawing in a directory that is not there",
       dump({{"TOWER.BIN", kExampleBin}}, {"--svg", "no/hours.svg"}), "",
       "towerflux-dump: no/hours.svg: cannot write the drawing: No such file or directory\n", 1},
      {"a drawing over the file shown", dump({{"TOWER.BIN", kExampleBin}}, {"--svg", "TOWER.BIN"}),
       "",
       "towerflux-dump: the drawing would replace TOWER.BIN, the file to be shown; name another "
       "for --svg\nTry 'towerflux-dump --help'.\n",
       2},
      {"tower data", dump({{"TOWER.MET", kUnstableRecord + kStableRecord}}, {"TOWER.MET"}), "",
       towerMessage, 1},
      {"comma-separated tower data",
       dump({{"TOWER.MET", "182,14,300.0,3.0,299.0,123.0,4.0,298.5,301.0\n"}}, {"TOWER.MET"}), "",
       towerMessage, 1},
      {"a control file", dump({{"KVBMET.INP", kControl}}, {"KVBMET.INP"}), "",
       "towerflux-dump: KVBMET.INP: this looks like a control file (KVBMET.INP), an input of "
       "towerflux, not one of its output files TOWER.BIN or TOWER.ASC; towerflux-check tells "
       "what a run on it would give\n",
       1},
  };
  for (const auto& c : cases) expectTool(c);
  // Nothing is drawn, and no file made, for a file that is not an output.
  RunOutcome drawn =
      runProgram(dump({{"TOWER.MET", kUnstableRecord}}, {"--svg", "hours.svg", "TOWER.MET"}));
  EXPECT_EQ(drawn.status, 1);
  // Uses count, since [] would add the missing entry and hide whether the file was there.
  EXPECT_EQ(drawn.files.count("hours.svg"), 0u);
  // A drawing that is there stays as it was until the new one is written.
  RunOutcome kept = runProgram(
      dump({{"TOWER.MET", kUnstableRecord}, {"hours.svg", "old"}}, {"--svg", "hours.svg",
                                                                     "TOWER.MET"}));
  EXPECT_EQ(kept.files["hours.svg"], "old");
}

// --year puts the end of each hour first, as an ISO 8601 time: hour 24
// ends at the next day's midnight, a day falling back to 1 begins the next
// year, and a day or hour that names none leaves the time empty.
TEST(DumpTool, TimeOfEachHour) {
  // Sets just the day and hour. The other fields keep their defaults, which the expected rows show
  // as 0.
  auto hour = [](std::int32_t day, std::int32_t hour) {
    HourResult h;
    h.IDAY = day;
    h.IHOUR = hour;
    return h;
  };
  // Traced from 2023: day 59 hour 24 ends on 1 March, and day 365 hour 24 ends in 2024. Day 1
  // after day 365 moves the year to 2024, a leap year, so day 60 is 29 February and day 366 hour
  // 24 ends in 2025. The hours with a 0 have no time, but the last row must still be in 2025.
  const std::string file = binaryOf({hour(59, 24), hour(365, 24), hour(1, 1), hour(60, 1),
                                     hour(366, 24), hour(1, 0), hour(0, 0), hour(2, 1)});
  RunOutcome outcome = runProgram(dump({{"TOWER.BIN", file}}, {"--year", "2023"}));
  EXPECT_EQ(outcome.output,
            "time,day,hour,carry,u2,thb12,thb03,dthdz,ho\n"
            "2023-03-01T00:00:00,59,24,0,0,0,0,0,0\n"
            "2024-01-01T00:00:00,365,24,0,0,0,0,0,0\n"
            "2024-01-01T01:00:00,1,1,0,0,0,0,0,0\n"
            "2024-02-29T01:00:00,60,1,0,0,0,0,0,0\n"
            "2025-01-01T00:00:00,366,24,0,0,0,0,0,0\n"
            ",1,0,0,0,0,0,0,0\n"
            ",0,0,0,0,0,0,0,0\n"
            "2025-01-02T01:00:00,2,1,0,0,0,0,0,0\n");
  EXPECT_EQ(outcome.status, 0) << outcome.errors;
  const std::string usage = "\nTry 'towerflux-dump --help'.\n";
  // One form for each way to go wrong: no value, a value below the range, digits followed by a
  // letter, and a value above the range joined with an equals sign. All must give the same message
  // and status 2.
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"--year"}, {"--year", "0"}, {"--year", "2024x"},
        {"--year=10000"}}) {
    RunOutcome refused = runProgram(dump({{"TOWER.BIN", file}}, words));
    EXPECT_EQ(refused.errors,
              "towerflux-dump: option '--year' needs a year from 1 to 9999" + usage);
    EXPECT_EQ(refused.status, 2);
  }
}

// What the tool prints for kControl. The first line is 25 characters with its line end, so
// substr(25) drops it where another file name is expected, and the part before "  format line"
// serves the control file that lacks that line.
const std::string kControlShown =
    "control file  KVBMET.INP\n"
    "  heights     Z0 0.01  Z1 2  Z2 10  Z3 20\n"
    "  slots       T1 1 U1 2 T2 3 CARRY 4 U2 5 T3 6 T0 7\n"
    "  MAXC        7\n"
    "  format line (2I3,7F8.2)\n";

TEST(CheckTool, RunsThatEndNormally) {
  // Warnings do not change the exit status, which stays 0. The distances are in hours: from day
  // 182 hour 14 back to hour 2 is 12, and from there to day 183 hour 13 is 35, which leaves 34
  // hours missing in between.
  std::vector<ToolCase> cases = {
      {"an unstable, a stable and a caution hour",
       check({{"KVBMET.INP", kControl},
              {"TOWER.MET", kUnstableRecord + kStableRecord + kCautionRecord}}),
       kControlShown +
           "tower data    TOWER.MET\n"
           "  hours       3\n"
           "  unstable    2\n"
           "  HO          0 to 699.7686 W/m2\n"
           "  HO above 400 W/m2: 1\n"
           "    day 183 hour 13  HO 699.7686\n"
           "warnings      2\n"
           "  gap            1\n"
           "  step-back      1\n"
           "the run would end normally, exit status 0\n",
       "TOWER.MET:2:1: warning: day 182 hour 2 comes after day 182 hour 14 (line 1), 12 hours "
       "back [step-back]\n"
       "TOWER.MET:3:1: warning: 34 hours missing: day 183 hour 13 follows day 182 hour 2 (line "
       "2) [gap]\n",
       0},
      {"no tower records, files of other names",
       check({{"control.txt", kControl}, {"empty.met", ""}}, {"control.txt", "empty.met"}),
       "control file  control.txt\n" + kControlShown.substr(25) +
           "tower data    empty.met\n"
           "  hours       0\n"
           "  unstable    0\n"
           "  HO above 400 W/m2: none\n"
           "warnings      none\n"
           "the run would end normally, exit status 0\n",
       "", 0},
  };
  for (const auto& c : cases) expectTool(c);
}

TEST(CheckTool, ExampleDataSummary) {
  RunOutcome outcome = runProgram(check({{"KVBMET.INP", readSource("examples/KVBMET.INP")},
                                         {"TOWER.MET", readSource("examples/TOWER.MET")}}));
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.errors, "");
  // Picks out parts of the summary instead of the whole text. The caution hour is matched up to
  // its hour number, so the digits of its HO are not fixed here.
  for (const char* line : {"  MAXC        7\n", "  format line (2I3,7F8.2)\n",
                           "  hours       72\n", "  HO above 400 W/m2: 1\n    day 183 hour 13",
                           "the run would end normally, exit status 0\n"})
    EXPECT_NE(outcome.output.find(line), std::string::npos) << line << "\n" << outcome.output;
}

TEST(CheckTool, WhereTheRunWouldStop) {
  // The summary of the two good hours ahead of a bad third record: the hour that fails is not
  // counted. Its HO range and its warnings come from those two hours alone.
  const std::string twoHours = "tower data    TOWER.MET\n"
                               "  hours       2\n"
                               "  unstable    1\n"
                               "  HO          0 to 145.69797 W/m2\n"
                               "  HO above 400 W/m2: none\n"
                               "warnings      1\n"
                               "  step-back      1\n";
  // Used where the first record already fails. Without a finished hour there is no line for the HO
  // range.
  const std::string noHours = "tower data    TOWER.MET\n"
                              "  hours       0\n"
                              "  unstable    0\n"
                              "  HO above 400 W/m2: none\n"
                              "warnings      none\n";
  auto withFormat = [](const std::string& line) {
    return "0.01  2.0  10.0  20.0\r\n1 2 3 4 5 6 7\r\n" + line + "\r\n";
  };
  // The tool itself ends with 1 in every row, even where the run it predicts would end with 131.
  // Columns follow from (2I3,7F8.2): 6 + 2 * 8 = 22 come before the third real, so T2 is in
  // columns 23-30. The calm hour cuts twoHours before its warnings, because hour 16 after hour 2
  // adds a gap of 13 hours.
  std::vector<ToolCase> cases = {
      {"an invalid real in line 3",
       check({{"KVBMET.INP", kControl},
              {"TOWER.MET",
               kUnstableRecord + kStableRecord +
                   "182 15  300.00    3.00  29x.00  123.00    4.00  298.50  301.00\r\n"}}),
       kControlShown + twoHours +
           "the run would end with exit status 1 and the report\n"
           "    run-time error F6103: READ(TOWER.MET)\n"
           "    - invalid REAL\n"
           "  where       TOWER.MET, hour 3 of the data, record 3 (line 3), item V(3), which is "
           "T2\n"
           "  field       columns 23-30, text \"  29x.00\"\n"
           "    182 15  300.00    3.00  29x.00  123.00    4.00  298.50  301.00\n"
           "                          ^^^^^^^^\n",
       "TOWER.MET:2:1: warning: day 182 hour 2 comes after day 182 hour 14 (line 1), 12 hours "
       "back [step-back]\n"
       "TOWER.MET:3:23: error: run-time error F6103: READ(TOWER.MET) - invalid REAL\n",
       1},
      {"an invalid integer in the day field, named by its slot-free position",
       check({{"KVBMET.INP", kControl}, {"TOWER.MET", "1.5 14\r\n"}}),
       kControlShown + noHours +
           "the run would end with exit status 1 and the report\n"
           "    run-time error F6101: READ(TOWER.MET)\n"
           "    - invalid INTEGER\n"
           "  where       TOWER.MET, hour 1 of the data, record 1 (line 1), item IDAY\n"
           "  field       columns 1-3, text \"1.5\"\n"
           "    1.5 14\n"
           "    ^^^\n",
       "TOWER.MET:1:1: error: run-time error F6101: READ(TOWER.MET) - invalid INTEGER\n",
       1},
      {"a format line without its opening parenthesis",
       check({{"KVBMET.INP", withFormat("2I3,7F8.2)")}, {"TOWER.MET", kUnstableRecord}}),
       "control file  KVBMET.INP\n"
       "  heights     Z0 0.01  Z1 2  Z2 10  Z3 20\n"
       "  slots       T1 1 U1 2 T2 3 CARRY 4 U2 5 T3 6 T0 7\n"
       "  MAXC        7\n"
       "  format line 2I3,7F8.2)\n" +
           noHours +
           "the run would end with exit status 1 and the report\n"
           "    run-time error F6981: READ(TOWER.MET)\n"
           "    - initial left parenthesis expected in format\n"
           "  where       TOWER.MET, hour 1 of the data, record 1 (line 1), item IDAY\n"
           "  format line breaks at column 1:\n"
           "    2I3,7F8.2)\n"
           "    ^\n",
       "KVBMET.INP:3:1: error: run-time error F6981: READ(TOWER.MET) - initial left "
       "parenthesis expected in format\n",
       1},
      {"a format line that breaks after the last field",
       check({{"KVBMET.INP", withFormat("(2I3,7F8.2,Q)")}, {"TOWER.MET", kUnstableRecord}}),
       "control file  KVBMET.INP\n"
       "  heights     Z0 0.01  Z1 2  Z2 10  Z3 20\n"
       "  slots       T1 1 U1 2 T2 3 CARRY 4 U2 5 T3 6 T0 7\n"
       "  MAXC        7\n"
       "  format line (2I3,7F8.2,Q)\n" +
           noHours +
           "the run would end with exit status 1 and the report\n"
           "    run-time error F6989: READ(TOWER.MET)\n"
           "    - unexpected character in format\n"
           "  where       TOWER.MET, hour 1 of the data, record 1 (line 1), after the last item\n"
           "  format line breaks at column 12:\n"
           "    (2I3,7F8.2,Q)\n"
           "               ^\n",
       "KVBMET.INP:3:12: error: run-time error F6989: READ(TOWER.MET) - unexpected character "
       "in format\n",
       1},
      {"an unstable hour with both winds zero divides by zero",
       check({{"KVBMET.INP", kControl},
              {"TOWER.MET",
               kUnstableRecord + kStableRecord +
                   "182 16  300.00    0.00  299.00  123.00    0.00  298.50  301.00\r\n"}}),
       kControlShown + twoHours.substr(0, twoHours.find("warnings")) +
           "warnings      2\n"
           "  gap            1\n"
           "  step-back      1\n" +
           "the run would end with exit status 131 and the report\n"
           "    run-time error M6103: MATH\n"
           "    - floating-point error: divide by 0\n"
           "  where       day 182 hour 16, hour 3 of the data, record 3 of TOWER.MET\n"
           "  step        RI = gradient*(G/TBAR)/(U1/Z1)^2 (U2 equals U1)\n"
           "  reached     T1 300 U1 0 T2 299 CARRY 123 U2 0 T3 298.5 T0 301 TH1 300.0196\n"
           "              TH2 299.098 TH3 298.696 TH0 301 DTHDZ -0.1152 THB12 299.55878\n"
           "              THB03 299.84802 TBAR 299.5\n"
           "  note        U1 and U2 are both 0, a calm, in an unstable hour (TH2 below TH1): "
           "with equal winds the program takes the wind shear as U1/Z1, which is 0 here, and "
           "divides by it\n",
       "TOWER.MET:2:1: warning: day 182 hour 2 comes after day 182 hour 14 (line 1), 12 hours "
       "back [step-back]\n"
       "TOWER.MET:3:1: warning: 13 hours missing: day 182 hour 16 follows day 182 hour 2 (line "
       "2) [gap]\n"
       "TOWER.MET:3: error: run-time error M6103: MATH - floating-point error: divide by 0 at "
       "RI = gradient*(G/TBAR)/(U1/Z1)^2 (U2 equals U1)\n"
       "TOWER.MET:3:15: note: U1 and U2 are both 0, a calm, in an unstable hour (TH2 below "
       "TH1): with equal winds the program takes the wind shear as U1/Z1, which is 0 here, and "
       "divides by it\n",
       1},
      {"a height that is no number, on the second line of the heights",
       check({{"KVBMET.INP", "0.01  2.0\r\n 10.0 x20.0\r\n1 2 3 4 5 6 7\r\n(2I3,7F8.2)\r\n"},
              {"TOWER.MET", kUnstableRecord}}),
       "control file  KVBMET.INP\n"
       "warnings      none\n"
       "the run would end with exit status 1 and the report\n"
       "    run-time error F6103: READ(KVBMET.INP)\n"
       "    - invalid REAL\n"
       "  where       KVBMET.INP, reading the heights Z0 Z1 Z2 Z3, line 2\n"
       "     10.0 x20.0\n",
       "KVBMET.INP:2:11: error: run-time error F6103: READ(KVBMET.INP) - invalid REAL\n",
       1},
      {"a column slot outside the record",
       check({{"KVBMET.INP", "0.01 2.0 10.0 20.0\r\n1 2 3 4 9 6 7\r\n(2I3,7F8.2)\r\n"},
              {"TOWER.MET", kUnstableRecord}}),
       "control file  KVBMET.INP\n"
       "  heights     Z0 0.01  Z1 2  Z2 10  Z3 20\n"
       "warnings      none\n"
       "the run would end with exit status 1 and the report\n"
       "    run-time error F6506: READ(KVBMET.INP)\n"
       "    - column slot must lie between 1 and 7\n"
       "  where       KVBMET.INP, reading the column slots ICOL, line 2\n"
       "  slot        ICOL(5) of U2 is 9\n"
       "    1 2 3 4 9 6 7\n",
       "KVBMET.INP:2:9: error: run-time error F6506: READ(KVBMET.INP) - column slot must lie "
       "between 1 and 7\n",
       1},
      {"a control file without its format line",
       check({{"KVBMET.INP", "0.01 2.0 10.0 20.0\r\n1 2 3 4 5 6 7\r\n"},
              {"TOWER.MET", kUnstableRecord}}),
       kControlShown.substr(0, kControlShown.find("  format line")) +
           "warnings      none\n"
           "the run would end with exit status 1 and the report\n"
           "    run-time error F6501: READ(KVBMET.INP)\n"
           "    - end of file encountered\n"
           "  where       KVBMET.INP, reading the format line: the file ends after line 2\n",
       "KVBMET.INP: error: run-time error F6501: READ(KVBMET.INP) - end of file encountered\n",
       1},
      {"a missing control file given by another name",
       check({{"TOWER.MET", kUnstableRecord}}, {"setup/kv.inp"}),
       "control file  setup/kv.inp\n"
       "warnings      none\n"
       "the run would end with exit status 1 and the report\n"
       "    run-time error F6416: OPEN(KVBMET.INP)\n"
       "    - file not found\n"
       "  where       opening setup/kv.inp as KVBMET.INP\n",
       "setup/kv.inp: error: run-time error F6416: OPEN(KVBMET.INP) - file not found\n",
       1},
  };
  for (const auto& c : cases) expectTool(c);
}

// A directory for a file is named as such; records asked for past the
// end say how many the tower data hold.
TEST(CheckTool, RoughEdges) {
  // A name ending in a slash makes the harness create a directory. The file map is sorted, so
  // "data/" comes before "data/KVBMET.INP" and the directory exists when the file is written. With
  // --quiet the summary is left out, but the answer to --records is still printed.
  std::vector<ToolCase> cases = {
      {"a directory for the control file",
       check({{"data/", ""}, {"data/KVBMET.INP", kControl}}, {"--quiet", "data"}), "",
       "data: error: run-time error F6414: OPEN(KVBMET.INP) - access not allowed\n"
       "data: note: data is a directory, not a file: name the file in it, as "
       "data/KVBMET.INP\n",
       1},
      {"a directory for the tower data",
       check({{"KVBMET.INP", kControl}, {"data/", ""}}, {"--quiet", "KVBMET.INP", "data"}), "",
       "data: error: run-time error F6414: OPEN(TOWER.MET) - access not allowed\n"
       "data: note: data is a directory, not a file: name the file to read\n",
       1},
      {"a record the run does not reach",
       check({{"KVBMET.INP", kControl}, {"TOWER.MET", kStableRecord + "182  3  2x8.00\r\n"}},
             {"--quiet", "--records", "3"}),
       "record 3: not reached, the run stops before\n",
       "TOWER.MET:2:7: error: run-time error F6103: READ(TOWER.MET) - invalid REAL\n", 1},
  };
  for (const auto& c : cases) expectTool(c);
  // Asks for more records than there are: the one that exists is shown, and the rest are named as
  // one range. This is no error, so the status stays 0.
  RunOutcome past = runProgram(check({{"KVBMET.INP", kControl}, {"TOWER.MET", kStableRecord}},
                                     {"--quiet", "--records", "1-3"}));
  EXPECT_TRUE(past.output.starts_with("record 1: 182  2")) << past.output;
  EXPECT_TRUE(past.output.ends_with(
      "\nrecords 2-3: past the end of the tower data, which hold 1 record\n"))
      << past.output;
  EXPECT_EQ(past.status, 0);
}

TEST(CheckTool, CommandLine) {
  const std::string usage = "\nTry 'towerflux-check --help'.\n";
  // The directory is empty in these rows, yet no missing file is reported: the command line is
  // judged before any file is opened. The version text must be changed here together with the
  // version of the tools.
  std::vector<ToolCase> cases = {
      {"an unknown option", check({}, {"-x"}), "", "towerflux-check: unknown option '-x'" + usage,
       2},
      {"three files", check({}, {"a", "b", "c"}), "",
       "towerflux-check: at most two files: the control file and the tower data file" + usage, 2},
      {"the version", check({}, {"--version"}), "towerflux-check (towerflux) 0.1.0\n", "", 0},
  };
  for (const auto& c : cases) expectTool(c);
  RunOutcome help = runProgram(check({}, {"--help"}));
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.output.starts_with("Usage: towerflux-check [OPTION]..."));
}

}  // namespace
