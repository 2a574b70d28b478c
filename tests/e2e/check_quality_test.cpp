// Whole runs of towerflux-check on data the program reads without a report
// but that look wrong: each broken data set gives its warning at its line,
// column and kind; clean data give none; the options that change what is
// told and how the check ends.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "flux/hour.h"
#include "flux/worked-hour.h"
#include "write/shortest-real.h"

namespace {

// Runs the check program as a user would, on small sets of files, and compares its warnings, its
// account and its exit status. Helpers build the control and tower texts, check() turns them into
// a RunSetup, runProgram carries it out, and placesOf reduces the error lines to where and what.
// Data sets come from two sources: hours written by hand for faults of the record form, and the
// example data of the source tree with one change each for faults of the physics. For the example
// data the paths are resolved against the source directory, and the text is read as binary so that
// its CR LF ends survive.
std::string readSourceFile(const std::string& path) {
  std::ifstream in(std::string(TOWERFLUX_SOURCE_DIR) + "/" + path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Both paths come in as macros defined outside the code, so the tests run the programs that the
// build names.
const std::string kCheck = TOWERFLUX_CHECK_PROGRAM;
const std::string kGenerator = TOWERFLUX_GENERATOR_PROGRAM;

// With these slots V(1) to V(7) are T1 to T0 in order. In the fixed form V(k) starts at column 7 +
// 8(k - 1): T1 at 7, U1 at 15, T0 at 55. The expected columns below rest on this.
const std::string kFixedControl = "0.01  2.0  10.0  20.0\n1 2 3 4 5 6 7\n(2I3,7F8.2)\n";
// The fields are wider than the values, and commas end them early, so the columns of a value
// depend on the lengths of those before it.
const std::string kCommaControl = "0.01  2.0  10.0  20.0\n1 2 3 4 5 6 7\n(2I5,7F10.0)\n";

// A plausible hour in the columns of (2I3,7F8.2): T1 U1 T2 CARRY U2 T3 T0.
std::string fixedHour(
    int day, int hour,
    const char* values = "  285.99    1.81  286.34 1014.93    2.65  286.55  286.24") {
  // The day, the hour and seven values of eight columns make 62 characters and a line end, well
  // within the buffer. Longer text would be cut, not overrun.
  char text[96];
  std::snprintf(text, sizeof text, "%3d%3d%s\n", day, hour, values);
  return text;
}

// For a day of three digits and an hour of one, "182,1," puts T1 at column 7, as in the fixed
// form.
std::string commaHour(int day, int hour,
                      const char* values = "285.99,1.81,286.34,1014.93,2.65,286.55,286.24") {
  return std::to_string(day) + "," + std::to_string(hour) + "," + values + "\n";
}

// Hours first to last of day 182, plausible throughout.
std::string fixedHours(int first, int last) {
  std::string all;
  for (int h = first; h <= last; ++h) all += fixedHour(182, h);
  return all;
}

// Only describes the run; the caller starts it. The files carry the names the check program looks
// for by default, so most tests give options alone.
RunSetup check(const std::string& control, const std::string& tower,
               std::vector<std::string> arguments = {}) {
  RunSetup setup;
  setup.files = {{"KVBMET.INP", control}, {"TOWER.MET", tower}};
  setup.program = kCheck;
  setup.arguments = std::move(arguments);
  return setup;
}

// "FILE:LINE:COLUMN [kind]" of each warning line, "FILE:LINE:COLUMN error"
// and "... note" of the others: where each finding stands and what it is.
std::vector<std::string> placesOf(const std::string& errors) {
  // Lines without a severity are passed over, so a test sees findings alone, in the order they
  // were printed.
  std::vector<std::string> places;
  std::istringstream lines(errors);
  for (std::string line; std::getline(lines, line);) {
    // The first severity found decides, and the break below keeps a line from being listed twice.
    for (std::string severity : {"warning", "error", "note"}) {
      const std::size_t at = line.find(": " + severity + ": ");
      if (at == std::string::npos) continue;
      std::string place = line.substr(0, at);
      if (severity == "warning") {
        // The kind closes the line, so the search runs from the end; a message may hold a bracket
        // of its own.
        const std::size_t open = line.rfind(" [");
        place += line.substr(open);
      } else {
        place += " " + severity;
      }
      places.push_back(place);
      break;
    }
  }
  return places;
}

// Used for the faults of the record form and, through physicsCases, for those of the physics.
struct QualityCase {
  std::string name;
  std::string control;
  std::string tower;
  // The whole list is compared, in order, so a row also shows that its fault sets off no other
  // finding.
  std::vector<std::string> places;
};

TEST(CheckQuality, EachDataFaultAtItsPlace) {
  // Columns follow from the text. In the first row "182,2,285.99," takes 13 columns, so the empty
  // field is at 14. A number too wide for F10.0 is split after column 16, and its rest, 99999997,
  // becomes U1 and pushes each later value one slot on. Values written 9 wide but read 8 wide give
  // U1 the field "9     1.", which reads as 91 because inner blanks are ignored. From day 182 hour
  // 1 to day 184 hour 5 is 52 hours, so 51 are missing.
  const std::vector<QualityCase> cases = {
      {"an empty comma-separated field reads as 0", kCommaControl,
       commaHour(182, 1) + commaHour(182, 2, "285.99,,286.34,1014.93,2.65,286.55,286.24"),
       {"TOWER.MET:2:14 [empty-field]"}},
      {"a blank fixed field reads as 0", kFixedControl,
       fixedHour(182, 1) +
           fixedHour(182, 2, "  285.99    1.81  286.34 1014.93    2.65          286.24"),
       {"TOWER.MET:2:47 [empty-field]"}},
      {"the last column missing", kCommaControl,
       commaHour(182, 1, "285.99,1.81,286.34,1014.93,2.65,286.55"),
       {"TOWER.MET:1:45 [short-record]"}},
      {"a fixed record cut after T2", kFixedControl,
       fixedHour(182, 1, "  285.99    1.81  286.34"),
       {"TOWER.MET:1:31 [short-record]"}},
      {"a blank line inside", kFixedControl, fixedHours(1, 2) + "\n" + fixedHours(3, 4),
       {"TOWER.MET:3 [empty-record]"}},
      {"a blank line at the end", kFixedControl, fixedHours(1, 3) + "\r\n",
       {"TOWER.MET:4 [empty-record]"}},
      {"a number too wide for its F10.0 shifts the values after it", kCommaControl,
       commaHour(182, 1, "271.58999999999997,1.81,286.34,1014.93,2.65,286.55,286.24"),
       {"TOWER.MET:1:7 [run-on]", "TOWER.MET:1:17 [wind]", "TOWER.MET:1:26 [temperature]",
        "TOWER.MET:1:38 [wind]", "TOWER.MET:1:46 [temperature]", "TOWER.MET:1 [heat-flux]"}},
      {"data written 7F9.2 read through 7F8.2", kFixedControl,
       "182  1   285.99     1.81   286.34  1014.93     2.65   286.55   286.24\n",
       {"TOWER.MET:1:15 [wind]", "TOWER.MET:1:23 [temperature]",
        "TOWER.MET:1:47 [temperature]"}},
      {"an hour outside 1 to 24", kFixedControl, fixedHours(23, 23) + fixedHour(182, 0),
       {"TOWER.MET:2:4 [hour-range]"}},
      {"a day outside 1 to 366", kFixedControl, fixedHour(400, 1),
       {"TOWER.MET:1:1 [day-range]"}},
      {"a 51-hour gap", kFixedControl, fixedHour(182, 1) + fixedHour(184, 5),
       {"TOWER.MET:2:1 [gap]"}},
      {"the same hour twice", kFixedControl, fixedHours(1, 2) + fixedHour(182, 2),
       {"TOWER.MET:3:1 [duplicate]"}},
      {"a step back", kFixedControl, fixedHours(1, 3) + fixedHour(182, 1),
       {"TOWER.MET:4:1 [step-back]"}},
      {"the day goes on after hour 24", kFixedControl, fixedHour(182, 24) + fixedHour(183, 1),
       {}},
      {"a wrap from day 365 to day 1", kFixedControl,
       fixedHour(365, 23) + fixedHour(365, 24) + fixedHour(1, 1) + fixedHour(1, 2), {}},
      {"a wrap from day 366 to day 1", kFixedControl, fixedHour(366, 24) + fixedHour(1, 1), {}},
      {"a wrap from another day is a step back", kFixedControl,
       fixedHour(300, 24) + fixedHour(1, 1), {"TOWER.MET:2:1 [step-back]"}},
      {"a day that does not advance after hour 24", kFixedControl,
       fixedHour(182, 24) + fixedHour(182, 1), {"TOWER.MET:2:1 [step-back]"}},
      {"temperatures outside 200 to 340 K", kFixedControl,
       fixedHour(182, 1, "  145.70    1.81  286.34 1014.93    2.65  286.55  350.00"),
       {"TOWER.MET:1:7 [temperature]", "TOWER.MET:1:55 [temperature]"}},
      {"temperatures in degrees Celsius", kFixedControl,
       fixedHour(182, 1, "   12.84    1.81   13.19 1014.93    2.65   13.40   13.09"),
       {"TOWER.MET:1:7 [celsius]"}},
      {"winds outside 0 to 60 m/s, and a negative one", kFixedControl,
       fixedHour(182, 1, "  285.99   -1.81  286.34 1014.93   75.00  286.55  286.24"),
       {"TOWER.MET:1:15 [wind]", "TOWER.MET:1:39 [wind]"}},
      {"missing-value codes as values and as integer parts", kFixedControl,
       fixedHour(182, 1, " -999.00    1.81  -99.90 1014.93 9999.00  286.55-9999.50"),
       {"TOWER.MET:1:7 [missing-value]", "TOWER.MET:1:23 [missing-value]",
        "TOWER.MET:1:39 [missing-value]", "TOWER.MET:1:55 [missing-value]"}},
      {"a temperature slot with a wind and a wind slot with a temperature", kFixedControl,
       fixedHour(182, 1, "    1.81  285.99  286.34 1014.93    2.65  286.55  286.24"),
       {"TOWER.MET:1:7 [swapped]"}},
      {"a carried value and an unnamed position are not judged",
       "0.01  2.0  10.0  20.0\n1 2 3 4 5 6 7\n(2I3,8F8.2)\n",
       fixedHour(182, 1, "  285.99    1.81  286.34 -999.00    2.65  286.55  286.24"), {}},
      {"heights out of order", "10.0  2.0  1.0  20.0\n1 2 3 4 5 6 7\n(2I3,7F8.2)\n",
       fixedHour(182, 1),
       {"KVBMET.INP:1:1 [height]", "KVBMET.INP:1:7 [height]", "KVBMET.INP:1:12 [height]"}},
      {"heights over two lines", "0.01  2.0\n 10.0  5.0\n1 2 3 4 5 6 7\n(2I3,7F8.2)\n",
       fixedHour(182, 1), {"KVBMET.INP:2:8 [height]"}},
      {"a header line", kFixedControl, "day hour t1 u1 t2 p u2 t3 t0\n" + fixedHours(1, 2),
       {"TOWER.MET:1:1 error", "TOWER.MET:1:1 note"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunOutcome outcome = runProgram(check(c.control, c.tower, {"--quiet"}));
    EXPECT_EQ(placesOf(outcome.errors), c.places) << outcome.errors;
    // With --quiet the account is left out, so standard output has to be empty.
    EXPECT_EQ(outcome.output, "");
  }
}

TEST(CheckQuality, MessagesNameWhatIsWrong) {
  RunOutcome outcome = runProgram(check(
      kCommaControl,
      commaHour(182, 1, "271.58999999999997,1.81,286.34,1014.93,2.65,286.55,286.24") +
          commaHour(182, 2, "285.99,,286.34,1014.93,2.65,286.55") + "\n" +
          commaHour(182, 3, "-999,1.81,286.34,1014.93,2.65,286.55,286.24"),
      {"--quiet"}));
  EXPECT_EQ(outcome.errors,
            "TOWER.MET:1:7: warning: the number for V(1) (T1) runs on past the 10 columns of "
            "its field: \"271.589999\" is read and \"99999997\" is left for the next field "
            "[run-on]\n"
            "TOWER.MET:1:17: warning: U1 = 1e+08 lies outside 0 to 60 m/s [wind]\n"
            "TOWER.MET:1:26: warning: T2 = 1.81 lies outside 200 to 340 K [temperature]\n"
            "TOWER.MET:1:38: warning: U2 = 1014.93 lies outside 0 to 60 m/s [wind]\n"
            "TOWER.MET:1:46: warning: T3 = 2.65 lies outside 200 to 340 K [temperature]\n"
            "TOWER.MET:1: warning: HO = 613208096768 W/m2 lies beyond what a surface's energy "
            "budget allows (HO 1000 W/m2): the temperatures or the winds of this hour are not "
            "what the air held [heat-flux]\n"
            "TOWER.MET:2:14: warning: the field of V(2) (U1) is empty and reads as 0 "
            "[empty-field]\n"
            "TOWER.MET:2:41: warning: the record ends after column 40, before the field of V(7) "
            "(T0): it and the later fields of the record read as 0 [short-record]\n"
            "TOWER.MET:3: warning: empty record: it is read as day 0 hour 0 with every value 0 "
            "[empty-record]\n"
            "TOWER.MET:4:7: warning: T1 = -999 is a usual missing-value code, read as a value "
            "[missing-value]\n");
  // Warnings alone do not change the status; --strict would.
  EXPECT_EQ(outcome.status, 0);
}

// The example data and every record form of the timing kit's generator,
// over more than a year of hours (so across the wrap to day 1, through the
// seasons), and a year with calm nights give no warning, even with
// --strict.
TEST(CheckQuality, CleanDataGiveNone) {
  std::vector<FileSet> inputs;
  {
    inputs.push_back({{"KVBMET.INP", readSourceFile("examples/KVBMET.INP")},
                      {"TOWER.MET", readSourceFile("examples/TOWER.MET")}});
  }
  // Options added to the generator's common ones. Only the last row has more than two, which the
  // check for calm hours below relies on.
  const std::vector<std::vector<std::string>> generated = {
      {"--form", "fixed"},
      {"--form", "comma"},
      {"--form", "wide"},
      {"--form", "fixed", "--calm-nights", "30", "--seed", "7"},
  };
  for (const auto& form : generated) {
    RunSetup generate;
    generate.program = kGenerator;
    // 9000 hours are more than the 8784 of a leap year, so the data must pass the turn to day 1.
    // The files go into the run's own directory, from where the outcome hands them back.
    generate.arguments = {"--hours", "9000", "--dir", "."};
    generate.arguments.insert(generate.arguments.end(), form.begin(), form.end());
    RunOutcome made = runProgram(generate);
    ASSERT_EQ(made.status, 0) << made.errors;
    // Makes sure that the calm nights really are in the data; without a wind of 0.00 the row would
    // pass without testing them.
    if (form.size() > 2) {
      EXPECT_NE(made.files["TOWER.MET"].find("    0.00  "), std::string::npos) << "no calm";
    }
    inputs.push_back(made.files);
  }
  for (const FileSet& files : inputs) {
    RunSetup setup;
    setup.files = files;
    setup.program = kCheck;
    // Under --strict a single warning would give status 1, so the status check covers even a
    // finding that went unprinted.
    setup.arguments = {"--strict"};
    RunOutcome outcome = runProgram(setup);
    SCOPED_TRACE(files.at("KVBMET.INP"));
    EXPECT_EQ(outcome.errors, "");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_NE(outcome.output.find("\nwarnings      none\n"), std::string::npos) << outcome.output;
  }
}

// Only the first ten of a kind are shown; the rest are counted in one line,
// and in the summary.
TEST(CheckQuality, ManyOfAKindAreCounted) {
  std::string hours;
  for (int h = 1; h <= 24; ++h) {
    // Readings that change from hour to hour, as working sensors give them.
    char values[64];
    // Changing readings keep the stuck check silent, so T0 = -999 is the one fault of each hour.
    // The constant 1014.93 does no harm, as CARRY is not judged.
    std::snprintf(values, sizeof values, "%8.2f%8.2f%8.2f 1014.93%8.2f%8.2f -999.00",
                  285.0 + 0.1 * h, 1.5 + 0.05 * h, 285.3 + 0.1 * h, 2.2 + 0.07 * h,
                  285.5 + 0.1 * h);
    hours += fixedHour(182, h, values);
  }
  RunOutcome outcome = runProgram(check(kFixedControl, hours));
  std::vector<std::string> expected;
  for (int line = 1; line <= 10; ++line)
    expected.push_back("TOWER.MET:" + std::to_string(line) + ":55 [missing-value]");
  // The line that counts the rest belongs to no single record, so it has the file's name without
  // line or column.
  expected.push_back("TOWER.MET [missing-value]");
  EXPECT_EQ(placesOf(outcome.errors), expected);
  // 24 findings less the ten shown leave 14.
  EXPECT_TRUE(outcome.errors.ends_with(
      "TOWER.MET: warning: \u2026 and 14 more such lines [missing-value]\n"))
      << outcome.errors;
  // The summary counts all 24, shown or not.
  EXPECT_NE(outcome.output.find("\nwarnings      24\n  missing-value  24\n"), std::string::npos)
      << outcome.output;
  EXPECT_EQ(outcome.status, 0);
}

// The 72 hours of the example data as values, the base of the data sets
// of one fault each: day, hour and the seven values in the columns of
// (2I3,7F8.2), written back as records with CR LF.
enum Column { DAY, HOUR, T1, U1, T2, CARRY, U2, T3, T0 };
using Hours = std::vector<std::array<double, 9>>;

// Parsed afresh at each call, so a test may change its copy freely. Fields are cut at fixed
// columns: U1 (k = 1) is substr(14, 8), columns 15 to 22. A blank field would make stod throw.
Hours exampleHours() {
  Hours hours;
  std::istringstream lines(readSourceFile("examples/TOWER.MET"));
  for (std::string line; std::getline(lines, line);) {
    std::array<double, 9> hour{};
    hour[DAY] = std::stod(line.substr(0, 3));
    hour[HOUR] = std::stod(line.substr(3, 3));
    for (int k = 0; k < 7; ++k) hour[T1 + k] = std::stod(line.substr(6 + 8 * k, 8));
    hours.push_back(hour);
  }
  return hours;
}

std::vector<std::string> recordsOf(const Hours& hours) {
  std::vector<std::string> records;
  for (const auto& h : hours) {
    char text[96];
    // n is the length written so far; each value is appended there and the room left shrinks with
    // it.
    int n = std::snprintf(text, sizeof text, "%3d%3d", static_cast<int>(h[DAY]),
                          static_cast<int>(h[HOUR]));
    for (int k = 0; k < 7; ++k)
      n += std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), "%8.2f", h[T1 + k]);
    // Two decimals are kept, so a changed value reaches the check program rounded: 1.944 times a
    // wind is read back to the nearest 0.01 m/s.
    records.push_back(text);
  }
  return records;
}

// The end is put after the last record too. Passing "\r" instead gives the file without line
// feeds.
std::string joined(const std::vector<std::string>& records, const std::string& end = "\r\n") {
  std::string all;
  for (const std::string& r : records) all += r + end;
  return all;
}

// The example's hours with their values changed.
std::string changedHours(const std::function<void(Hours&)>& change) {
  // The change works on numbers and the columns are rebuilt afterwards, so the result is
  // well-formed; faults of the text itself need changedRecord.
  Hours hours = exampleHours();
  change(hours);
  return joined(recordsOf(hours));
}

// The example's records with one of them (from 1) changed as text.
std::string changedRecord(std::size_t line, const std::function<std::string(std::string)>& change) {
  // The line counts from 1, as in the expected places, hence the - 1 on the index.
  std::vector<std::string> records = recordsOf(exampleHours());
  records[line - 1] = change(records[line - 1]);
  return joined(records);
}

// Each value of a column in the hours first to last (from 1) changed.
std::function<void(Hours&)> eachOf(Column column, std::size_t first, std::size_t last,
                                   std::function<double(const std::array<double, 9>&)> value) {
  // Captures by value, because the function returned is called after eachOf has ended. value sees
  // the whole hour, so one column can be set from another, as T0 from T1. Both ends are included:
  // 5 to 34 is 30 hours.
  return [=](Hours& hours) {
    for (std::size_t k = first; k <= last; ++k) hours[k - 1][column] = value(hours[k - 1]);
  };
}

// One data set for each fault of a tower's physics and for each cause the
// data show, from the example's plausible hours: the finding stands at the
// first line of the fault, a fault of the whole file at the file.
const std::vector<QualityCase>& physicsCases() {
  // Both tables are static: they are built at the first call and shared by the tests that use
  // them, one of which looks up its data by the row's name.
  static const std::string control = readSourceFile("examples/KVBMET.INP");
  // The extent of a fault decides its kind. One hot hour of T2 is a spike, while three hours of T0
  // 40 K above T1 are no spike and give surface-air at each line. A record has 62 columns, so a CR
  // in place of its line end, or text appended to it, shows at column 63. Commenting out an hour
  // puts three characters before the record, so "#" takes the place of the day and the values
  // shift.
  static const std::vector<QualityCase> cases = {
      {"T2 25 K too high for one hour", control,
       changedHours(eachOf(T2, 31, 31, [](const auto& h) { return h[T2] + 25; })),
       {"TOWER.MET:31:23 [spike]"}},
      {"T1 stuck for 30 hours", control,
       changedHours(eachOf(T1, 5, 34, [](const auto&) { return 287.8; })),
       {"TOWER.MET:5:7 [stuck]"}},
      {"the two anemometers swapped", control,
       changedHours([](Hours& hours) {
         // Swaps the measured values and leaves the slots alone, as if the two cables had been
         // exchanged.
         for (auto& h : hours) std::swap(h[U1], h[U2]);
       }),
       {"TOWER.MET:37 [heat-flux]", "TOWER.MET [wind-order]"}},
      {"U2 logged in knots", control,
       changedHours(eachOf(U2, 1, 72, [](const auto& h) { return h[U2] * 1.944; })),
       {"TOWER.MET [wind-ratio]"}},
      {"the surface 40 K above the air at night", control,
       changedHours(eachOf(T0, 1, 3, [](const auto& h) { return h[T1] + 40; })),
       {"TOWER.MET:1:55 [surface-air]", "TOWER.MET:2:55 [surface-air]",
        "TOWER.MET:3:55 [surface-air]"}},
      {"T3 25 K above T2, 10 m lower", control,
       changedHours(eachOf(T3, 1, 2, [](const auto& h) { return h[T2] + 25; })),
       {"TOWER.MET:1:47 [lapse]", "TOWER.MET:2:47 [lapse]"}},
      {"an unstable hour whose HO no surface gives", control,
       changedHours(eachOf(T2, 37, 37, [](const auto& h) { return h[T2] - 1; })),
       {"TOWER.MET:37 [heat-flux]"}},
      {"lines that end with CR alone", control, joined(recordsOf(exampleHours()), "\r"),
       {"TOWER.MET:1:63 [line-end]"}},
      {"a control file whose lines end with CR alone", "0.10  2.0  10.0  20.0\r1 2 3 4 5 6 7\r(2I3,7F8.2)\r",
       joined(recordsOf(exampleHours())),
       {"KVBMET.INP:1:22 [line-end]", "KVBMET.INP error"}},
      {"a tab for blanks in fixed columns", control,
       changedRecord(4, [](std::string r) { return r.replace(14, 4, "\t"); }),
       {"TOWER.MET:4:15 [tab]"}},
      {"tab-separated values read through fixed columns", control,
       "182\t1\t285.99\t1.81\t286.34\t1014.93\t2.65\t286.55\t286.24\r\n",
       {"TOWER.MET:1:4 [tab]", "TOWER.MET:1:15 error"}},
      {"a comment line", control,
       "# day hour T1 U1 T2 P U2 T3 T0\r\n" + joined(recordsOf(exampleHours())),
       {"TOWER.MET:1:1 [comment]", "TOWER.MET:1:4 error"}},
      {"an hour commented out, which reads without a report", control,
       changedRecord(2, [](std::string r) { return "#  " + r; }),
       {"TOWER.MET:2:1 [comment]"}},
      {"# in the hour field", control,
       changedRecord(4, [](std::string r) { return r.replace(3, 3, " #4"); }),
       {"TOWER.MET:4:4 [radix]"}},
      {"a decimal comma", control,
       changedRecord(6, [](std::string r) {
         // Each decimal point of the record becomes a comma, but one finding is expected, at the
         // first number: column 9, after the two blanks of its field.
         std::replace(r.begin(), r.end(), '.', ',');
         return r;
       }),
       {"TOWER.MET:6:9 [decimal-comma]"}},
      {"records far longer than the format reads", control,
       [] {
         // Five more fields of eight columns follow each record. The finding stands once, at the
         // first line, although all 72 lines are long.
         std::string all;
         for (const std::string& r : recordsOf(exampleHours()))
           all += r + "   12.50   13.70   14.20  100.10  200.20\r\n";
         return all;
       }(),
       {"TOWER.MET:1:63 [long-record]"}},
      {"temperatures in degrees Fahrenheit", control,
       changedHours([](Hours& hours) {
         // Kelvin to degrees Fahrenheit for the four temperatures; the winds stay as they are.
         for (auto& h : hours)
           for (Column c : {T1, T2, T3, T0}) h[c] = (h[c] - 273.15) * 9 / 5 + 32;
       }),
       {"TOWER.MET:37 [heat-flux]", "TOWER.MET [fahrenheit]"}},
      {"a byte-order mark before the tower data", control,
       "\xEF\xBB\xBF" + joined(recordsOf(exampleHours())),
       {"TOWER.MET:1:1 error", "TOWER.MET:1:1 note"}},
  };
  return cases;
}

TEST(CheckPhysics, EachFaultAndCauseAtItsPlace) {
  for (const auto& c : physicsCases()) {
    SCOPED_TRACE(c.name);
    // Only the error lines are compared, so the runs that warn and those that stop with an error
    // share one loop.
    RunOutcome outcome = runProgram(check(c.control, c.tower, {"--quiet"}));
    EXPECT_EQ(placesOf(outcome.errors), c.places) << outcome.errors;
  }
}

// The messages say what was found against what was expected, and name
// the unit whose factor the wind ratio shows.
TEST(CheckPhysics, MessagesNameWhatWasFound) {
  const std::string control = readSourceFile("examples/KVBMET.INP");
  // The figure follows from the example's heights: ln(10/0.1) / ln(2/0.1) = 4.605 / 2.996 = 1.54.
  // The warnings divide the measured median by it.
  const std::string profile =
      "where a logarithmic profile over Z0 = 0.1 m gives 1.54 between Z1 = 2 m and Z2 = 10 m";
  // Scales U2 in all 72 hours, which multiplies the median of U2/U1 by the same factor.
  auto upper = [](double factor) {
    return changedHours(eachOf(U2, 1, 72, [=](const auto& h) { return h[U2] * factor; }));
  };
  struct MessageCase {
    std::string name;
    std::string tower;
    std::string errors;
  };
  // A median of 2.81 in knots means about 1.45 in the same unit. With U2 a quarter higher that
  // gives about 1.81, some 1.18 times the profile and under the limit of 1.6, so nothing is said.
  // For the spike, 316.3 - 292.89 = 23.4 K is the smaller of the two differences, and that is the
  // one the message gives.
  const std::vector<MessageCase> cases = {
      {"U2 in knots", upper(1.944),
       "TOWER.MET: warning: U2/U1 is 2.81 in the median of the 72 hours with both winds "
       "0.5 m/s or more, " + profile + ": 1.83 times that (wind-ratio 1.6), as if U2 were in "
       "knots and U1 in m/s (1 m/s is 1.944 knots) [wind-ratio]\n"},
      {"U2 in mph", upper(2.237),
       "TOWER.MET: warning: U2/U1 is 3.23 in the median of the 72 hours with both winds "
       "0.5 m/s or more, " + profile + ": 2.1 times that (wind-ratio 1.6), as if U2 were in "
       "mph and U1 in m/s (1 m/s is 2.237 mph) [wind-ratio]\n"},
      {"U2 in km/h", upper(3.6),
       "TOWER.MET: warning: U2/U1 is 5.19 in the median of the 72 hours with both winds "
       "0.5 m/s or more, " + profile + ": 3.38 times that (wind-ratio 1.6), as if U2 were in "
       "km/h and U1 in m/s (1 m/s is 3.6 km/h) [wind-ratio]\n"},
      {"U2 a fifth too high, which stability may give", upper(1.25), ""},
      {"U1 in knots", changedHours(eachOf(U1, 1, 72, [](const auto& h) { return h[U1] * 1.944; })),
       "TOWER.MET:37: warning: HO = 1743.3971 W/m2 lies beyond what a surface's energy budget "
       "allows (HO 1000 W/m2): the temperatures or the winds of this hour are not what the air "
       "held [heat-flux]\n"
       "TOWER.MET: warning: U1 is above U2 in 72 of the 72 hours with both winds 0.5 m/s or "
       "more, and U2/U1 is 0.743 in their median, " + profile + ": are the anemometers, or the "
       "column slots of U1 and U2, swapped? Or is U1 in knots (1 m/s is 1.944 knots)? "
       "[wind-order]\n"},
      {"T2 25 K too high for one hour",
       changedHours(eachOf(T2, 31, 31, [](const auto& h) { return h[T2] + 25; })),
       "TOWER.MET:31:23: warning: T2 = 316.3 lies 23.4 K above both the hour before (289.85) "
       "and the hour after (292.89), more than spike-T 5 K: a faulty reading? [spike]\n"},
      {"U2 five times too high for one hour",
       changedHours(eachOf(U2, 31, 31, [](const auto& h) { return h[U2] * 5; })),
       "TOWER.MET:31:39: warning: U2 = 16.5 m/s is more than 3 times both the hour before "
       "(2.56) and the hour after (3.66), and more than 5 m/s off them: a faulty reading? "
       "[spike]\n"},
      {"T1 stuck for 30 hours",
       changedHours(eachOf(T1, 5, 34, [](const auto&) { return 287.8; })),
       "TOWER.MET:5:7: warning: T1 reads 287.8 in each of 30 hours in a row, lines 5 to 34: "
       "is the sensor stuck? (stuck 12 hours) [stuck]\n"},
      {"both winds calm for a whole day", changedHours([](Hours& hours) {
         // Each call builds a change and applies it at once to the same hours.
         eachOf(U1, 1, 24, [](const auto&) { return 0.0; })(hours);
         eachOf(U2, 1, 24, [](const auto&) { return 0.0; })(hours);
         // Keeps the air warmer above than below in these hours. Where it is colder above, a U1 of
         // 0 makes the computation stop with a division by zero, and the row would no longer be
         // about a long calm. Winds of 0 for 24 hours pass the 12 hours of the stuck check and
         // must still give no warning.
         eachOf(T2, 1, 24, [](const auto& h) { return h[T1] + 0.5; })(hours);
       }),
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunOutcome outcome = runProgram(check(control, c.tower, {"--quiet"}));
    EXPECT_EQ(outcome.errors, c.errors);
  }
}

// Every limit can be changed, and each moves its finding: a limit raised
// past the fault lets it pass (or hands it to the check it stood for), one
// lowered finds it in the example's plausible hours.
TEST(CheckPhysics, EachLimitMovesItsFinding) {
  const std::string control = readSourceFile("examples/KVBMET.INP");
  const std::vector<QualityCase>& faults = physicsCases();
  // Takes the tower data from the physics table by name, so both tests use the same fault. If a
  // row is renamed, the failure shows the name that was not found.
  auto fault = [&](const std::string& name) {
    for (const QualityCase& c : faults)
      if (c.name == name) return c.tower;
    ADD_FAILURE() << name;
    return std::string();
  };
  const std::string example = readSourceFile("examples/TOWER.MET");
  const std::string hotSurface =
      changedHours(eachOf(T0, 31, 31, [](const auto& h) { return h[T1] + 40; }));
  const std::string gust = changedHours(eachOf(U2, 31, 31, [](const auto& h) { return h[U2] * 5; }));
  struct LimitCase {
    std::string limit;
    std::string tower;
    std::vector<std::string> places;
  };
  // Each limit lies just on the other side of its fault. The spike of 23.4 K passes at 30 and is
  // then caught by the lapse check. The gust of 16.5 m/s is 12.8 above the hour after, under 20,
  // and 6.4 times the hour before, under 10. A run of 30 hours is short of 31, and 72 hours are
  // short of 73. For wind-order=1, no share of hours can lie above 1. 25 K over the 10 m between
  // Z2 and Z3 are 2.5 K/m, under 3.
  const std::vector<LimitCase> cases = {
      {"spike-T=30", fault("T2 25 K too high for one hour"),
       {"TOWER.MET:31:23 [lapse]", "TOWER.MET:31:47 [lapse]"}},
      {"spike-T0=50", hotSurface, {"TOWER.MET:31:55 [surface-air]"}},
      {"spike-U=20", gust, {}},
      {"spike-U-factor=10", gust, {}},
      {"stuck=31", fault("T1 stuck for 30 hours"), {}},
      {"stuck=2", example,
       {"TOWER.MET:9:15 [stuck]", "TOWER.MET:9:39 [stuck]", "TOWER.MET:60:15 [stuck]",
        "TOWER.MET:60:39 [stuck]"}},
      {"wind-floor=10", fault("U2 logged in knots"), {}},
      {"file-hours=73", fault("U2 logged in knots"), {}},
      {"wind-order=1", fault("the two anemometers swapped"),
       {"TOWER.MET:37 [heat-flux]", "TOWER.MET [wind-ratio]"}},
      {"wind-ratio=2", fault("U2 logged in knots"), {}},
      {"surface-air=50", fault("the surface 40 K above the air at night"), {}},
      {"lapse=3", fault("T3 25 K above T2, 10 m lower"), {}},
      {"HO=900", example, {"TOWER.MET:37 [heat-flux]"}},
      {"long-record=2", fault("records far longer than the format reads"), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    // One limit is changed in each run and the others keep their defaults, so a finding that moves
    // is due to that limit.
    RunOutcome outcome = runProgram(check(control, c.tower, {"--quiet", "--limit", c.limit}));
    EXPECT_EQ(placesOf(outcome.errors), c.places) << outcome.errors;
  }
}

TEST(CheckQuality, OptionsChangeWhatIsToldAndTheStatus) {
  // U2 = 65 m/s is just above the upper end of its range, 60, and nothing else in the hour is out
  // of range.
  const std::string gale =
      fixedHour(182, 1, "  285.99    1.81  286.34 1014.93   65.00  286.55  286.24");
  const std::string warning =
      "TOWER.MET:1:39: warning: U2 = 65 lies outside 0 to 60 m/s [wind]\n";
  struct OptionCase {
    std::string name;
    std::vector<std::string> arguments;
    std::string errors;
    bool summary;
    int status;
  };
  // The range rows show both directions: U2=0:70 takes the warning away, while U1=0:1.5 adds one
  // before it, as U1 stands further left in the record. A range for U1 must leave the verdict on
  // U2 alone, which --strict confirms through the status.
  const std::vector<OptionCase> cases = {
      {"a warning alone ends with 0", {}, warning, true, 0},
      {"--strict makes it 1", {"--strict"}, warning, true, 1},
      {"--quiet leaves out the summary", {"--quiet"}, warning, false, 0},
      {"--range widens a range", {"--range", "U2=0:70"}, "", true, 0},
      {"--range of another quantity leaves U2 alone", {"--range", "U1=0:70", "--strict"},
       warning, true, 1},
      {"--range narrows a range",
       {"--range", "U1=0:1.5"},
       "TOWER.MET:1:15: warning: U1 = 1.81 lies outside 0 to 1.5 m/s [wind]\n" + warning, true,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunOutcome outcome = runProgram(check(kFixedControl, gale, c.arguments));
    EXPECT_EQ(outcome.errors, c.errors);
    // The summary is known by its first line, so one comparison covers both its presence and its
    // absence.
    EXPECT_EQ(outcome.output.starts_with("control file  KVBMET.INP\n"), c.summary);
    EXPECT_EQ(outcome.status, c.status);
  }
  // The run would stop: 1 whatever the warnings, the error after them.
  RunOutcome stopped = runProgram(check(kFixedControl, gale + "182  2  28x.00\n", {"--quiet"}));
  EXPECT_EQ(stopped.errors, warning +
                                "TOWER.MET:2:7: error: run-time error F6103: READ(TOWER.MET) - "
                                "invalid REAL\n");
  EXPECT_EQ(stopped.output, "");
  // Status 1 comes from the error here; the same warning without it ends with 0.
  EXPECT_EQ(stopped.status, 1);
}

TEST(CheckQuality, BadRangesAreUsageFaults) {
  // Closes each usage message, so the rows hold only what differs.
  const std::string usage = "\nTry 'towerflux-check --help'.\n";
  struct UsageCase {
    std::vector<std::string> arguments;
    std::string errors;
  };
  // A fault in the arguments may lie in a missing value, in its form, in an unknown name or in the
  // numbers. An unknown name is answered with the list of those that exist.
  const std::vector<UsageCase> cases = {
      {{"--range"}, "towerflux-check: option '--range' needs NAME=LOW:HIGH" + usage},
      {{"--range", "T1"}, "towerflux-check: a range is NAME=LOW:HIGH, not 'T1'" + usage},
      {{"--range", "T4=1:2"},
       "towerflux-check: no range is named 'T4' (T0 to T3, U1, U2, Z0 to Z3)" + usage},
      {{"--range", "U1=5:1"},
       "towerflux-check: the range of U1 needs two numbers LOW:HIGH with LOW at most HIGH, "
       "not '5:1'" + usage},
      {{"--range", "Z0=x:1"},
       "towerflux-check: the range of Z0 needs two numbers LOW:HIGH with LOW at most HIGH, "
       "not 'x:1'" + usage},
      {{"--limit"}, "towerflux-check: option '--limit' needs NAME=VALUE" + usage},
      {{"--limit", "stuck"}, "towerflux-check: a limit is NAME=VALUE, not 'stuck'" + usage},
      {{"--limit", "T1=3"},
       "towerflux-check: no limit is named 'T1' (spike-T, spike-T0, spike-U, spike-U-factor, "
       "stuck, wind-floor, file-hours, wind-order, wind-ratio, surface-air, lapse, HO, "
       "long-record)" + usage},
      {{"--limit", "lapse=-1"},
       "towerflux-check: the limit lapse needs a number of 0 or more, not '-1'" + usage},
      {{"--limit", "HO="},
       "towerflux-check: the limit HO needs a number of 0 or more, not ''" + usage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.errors);
    // The data are plausible, so anything said is about the arguments.
    RunOutcome outcome = runProgram(check(kFixedControl, fixedHour(182, 1), c.arguments));
    EXPECT_EQ(outcome.errors, c.errors);
    EXPECT_EQ(outcome.output, "");
    // Status 2 sets a wrong command line apart from data that fail, which end with 1.
    EXPECT_EQ(outcome.status, 2);
  }
}

// "-" reads the tower data from the standard input, whatever it is, and
// the warnings name it as given. A closed standard input is refused as the
// tower data's open, not read in place of another file.
TEST(CheckQuality, TowerDataFromStandardInput) {
  // The name printed is "-", as on the command line; the duplicate is the third line, a second
  // hour 2.
  const std::string read = "-:3:1: warning: day 182 hour 2 again, as in line 2 [duplicate]\n";
  const std::string refused =
      "-: error: run-time error F6414: OPEN(TOWER.MET) - access not allowed\n";
  const struct {
    const char* name;
    InputWay way;
    // Refers to one of the two strings above, which live as long as the table.
    const std::string& errors;
    const char* told;
    int status;
  } ways[] = {
      {"file", InputWay::File, read, "tower data    -\n  hours       3\n", 0},
      {"pipe", InputWay::Pipe, read, "tower data    -\n  hours       3\n", 0},
      {"socket", InputWay::Socket, read, "tower data    -\n  hours       3\n", 0},
      {"closed", InputWay::Closed, refused,
       "    run-time error F6414: OPEN(TOWER.MET)\n    - access not allowed\n"
       "  where       opening - as TOWER.MET\n",
       1},
  };
  // Collects the reasons why some ways could not be tried, so that the others still run.
  std::string lacking;
  for (const auto& w : ways) {
    SCOPED_TRACE(w.name);
    RunSetup setup = check(kFixedControl, "", {"KVBMET.INP", "-"});
    // Without this an empty TOWER.MET would lie in the directory, and a program that opened it
    // instead of the standard input would not be noticed so plainly.
    setup.files.erase("TOWER.MET");
    setup.input = fixedHours(1, 2) + fixedHour(182, 2);
    setup.inputWay = w.way;
    // Not each system can supply each way. A reason is noted once, even if several ways share it,
    // and the loop goes on to the next.
    if (std::string missing = missingInputWay(setup); !missing.empty()) {
      if (lacking.find(missing) == std::string::npos)
        lacking += (lacking.empty() ? "" : "; ") + missing;
      continue;
    }
    RunOutcome outcome = runProgram(setup);
    EXPECT_EQ(outcome.errors, w.errors);
    EXPECT_NE(outcome.output.find(w.told), std::string::npos) << outcome.output;
    EXPECT_EQ(outcome.status, w.status);
  }
  // Comes last, so the ways that were possible have been checked by now; the skip only makes the
  // gap visible in the test's result.
  if (!lacking.empty()) GTEST_SKIP() << "some ways not taken: " << lacking;
}

// Faults of the control file stand at the line and column where the reader
// stopped, with a note where the cause is a common one.
TEST(CheckQuality, ControlFileFaultsArePlaced) {
  struct ControlCase {
    std::string name;
    std::string control;
    std::string errors;
    std::string shown;  // a line of the account on standard output
  };
  const std::string hours = fixedHours(1, 2);
  const std::vector<ControlCase> cases = {
      {"a byte-order mark before the heights",
       "\xEF\xBB\xBF" + kFixedControl,
       "KVBMET.INP:1:8: error: run-time error F6103: READ(KVBMET.INP) - invalid REAL\n"
       "KVBMET.INP:1:1: note: the file starts with a byte-order mark (EF BB BF), which the "
       "program reads as characters of the first value\n",
       "  where       KVBMET.INP, reading the heights Z0 Z1 Z2 Z3, line 1\n"},
      {"six column slots", "0.01 2.0 10.0 20.0\n1 2 3 4 5 6\n(2I3,7F8.2)\n",
       "KVBMET.INP:3:11: error: run-time error F6504: READ(KVBMET.INP) - invalid number in "
       "input\n"
       "KVBMET.INP:2: note: six column slots where seven are needed: the reader goes on to the "
       "next line for the seventh\n",
       "  note        six column slots where seven are needed"},
      {"a letter among the heights", "0.01 2.0 1O.0 20.0\n1 2 3 4 5 6 7\n(2I3,7F8.2)\n",
       "KVBMET.INP:1:14: error: run-time error F6103: READ(KVBMET.INP) - invalid REAL\n",
       "  where       KVBMET.INP, reading the heights Z0 Z1 Z2 Z3, line 1\n"},
      {"fewer real fields than MAXC", "0.01 2.0 10.0 20.0\n1 2 3 4 5 6 7\n(2I3,5F8.2)\n",
       "TOWER.MET:2:1: error: run-time error F6206: READ(TOWER.MET) - E, F, D, or G edit "
       "descriptor expected for REAL\n"
       "KVBMET.INP:3: note: the format line has 5 real fields where MAXC 7 needs 7: the read "
       "goes back into the format for the others\n",
       "  note        the format line has 5 real fields where MAXC 7 needs 7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunOutcome outcome = runProgram(check(c.control, hours));
    EXPECT_EQ(outcome.errors, c.errors);
    // The account on standard output has to carry the matching explanation too, so these runs go
    // without --quiet.
    EXPECT_NE(outcome.output.find(c.shown), std::string::npos) << outcome.output;
    EXPECT_EQ(outcome.status, 1);
  }
}

// The account and the placed lines name the files as given; the report
// itself keeps the names the program gives its units.
TEST(CheckQuality, WhereNamesTheFileRead) {
  RunSetup setup;
  setup.program = kCheck;
  setup.files = {{"setup.inp", kFixedControl}, {"year.met", fixedHours(1, 1) + "182  2  2x5.75\n"}};
  // Both files are given by names of their own. A place in the output must use them, while
  // READ(TOWER.MET) stays inside the report.
  setup.arguments = {"setup.inp", "year.met"};
  RunOutcome outcome = runProgram(setup);
  EXPECT_EQ(outcome.errors,
            "year.met:2:7: error: run-time error F6103: READ(TOWER.MET) - invalid REAL\n");
  // Besides the place, the account counts the hour and the record and names the quantity that the
  // slot gives to the item, here V(1) as T1.
  EXPECT_NE(outcome.output.find("    run-time error F6103: READ(TOWER.MET)\n    - invalid REAL\n"
                                "  where       year.met, hour 2 of the data, record 2 (line 2), "
                                "item V(1), which is T1\n"),
            std::string::npos)
      << outcome.output;
  EXPECT_EQ(outcome.status, 1);
}

// The hours above 400 W/m2 are listed up to twenty, then counted.
TEST(CheckQuality, HotHoursListedUpToTwenty) {
  std::string hours;
  // Identical hours, each with the same HO of 699.7686. Only standard output is examined, so
  // warnings about them play no part.
  for (int h = 1; h <= 22; ++h)
    hours += fixedHour(183, h, "  300.00    5.00  297.00    1.00    7.00  296.00  302.00");
  RunOutcome outcome = runProgram(check(kFixedControl, hours, {"--range", "T0=200:350"}));
  EXPECT_NE(outcome.output.find("  HO above 400 W/m2: 22\n    day 183 hour 1  HO 699.7686\n"),
            std::string::npos)
      << outcome.output;
  // The last two of the 22 hours are given as a count, and the summary of warnings must follow
  // directly.
  EXPECT_NE(outcome.output.find("    day 183 hour 20  HO 699.7686\n    and 2 more\nwarnings"),
            std::string::npos)
      << outcome.output;
}

// --records shows the hours as read, each value at its columns with the
// quantity it feeds; a value read from beyond the record's end shows its
// empty field.
TEST(CheckQuality, RecordsAsRead) {
  // The slots cross over: T1 comes from position 3 and T2 from position 1, and T3 and T0 share
  // position 6. MAXC is therefore 6 and no V(7) is listed.
  const std::string control = "0.01  2.0  10.0  20.0\n3 2 1 4 5 6 6\n(2I3,7F8.2)\n";
  // Record 2 ends after column 22, so V(3) to V(6) have nothing to read. Their empty fields are
  // written as columns 23-22, the last one before the first.
  const std::string tower = fixedHours(1, 1) + "182  2  285.75    1.89\n" + fixedHours(3, 4);
  RunOutcome outcome = runProgram(check(control, tower, {"--quiet", "--records", "2-3"}));
  EXPECT_TRUE(outcome.output.starts_with(
      "record 2: 182  2  285.75    1.89\n"
      "  IDAY   182         columns 1-3 \"182\"\n"
      "  IHOUR  2           columns 4-6 \"  2\"\n"
      "  V(1)   285.75      columns 7-14 \"  285.75\"   T2\n"
      "  V(2)   1.89        columns 15-22 \"    1.89\"  U1\n"
      "  V(3)   0           columns 23-22 \"\"          T1\n"
      "  V(4)   0           columns 23-22 \"\"          CARRY\n"
      "  V(5)   0           columns 23-22 \"\"          U2\n"
      "  V(6)   0           columns 23-22 \"\"          T3, T0\n"
      "record 3: 182  3  285.99"))
      << outcome.output;
  // The range 2-3 includes both ends and nothing outside it.
  EXPECT_EQ(outcome.output.find("record 4"), std::string::npos);
  EXPECT_EQ(outcome.output.find("record 1"), std::string::npos);
  // A single number selects one record. Without --quiet the usual account follows the records.
  RunOutcome one = runProgram(check(control, tower, {"--records", "4"}));
  EXPECT_TRUE(one.output.starts_with("record 4: 182  4  285.99")) << one.output;
  EXPECT_NE(one.output.find("control file  KVBMET.INP\n"), std::string::npos);
  // Zero, a range that runs backwards, a word, a range without its end and empty text are refused
  // as usage faults.
  for (const char* bad : {"0", "3-2", "x", "2-", ""}) {
    RunOutcome refused = runProgram(check(control, tower, {"--records", bad}));
    EXPECT_EQ(refused.status, 2) << bad;
  }
}

// --hour shows the values the program's computation reaches, step by step:
// the same as computeHour gives for that record.
TEST(CheckQuality, HourStepByStep) {
  // Kept apart from hour 12 before it, so that the hour has to be found by day and hour and is
  // shown as record 2.
  const std::string record =
      "183 13  300.00    5.00  297.00    1.00    7.00  296.00  302.00\n";
  RunOutcome outcome = runProgram(check(
      kFixedControl, fixedHour(183, 12) + record, {"--hour", "183", "13"}));
  // Has to hold the same heights and slots as the control text given to the program, or the two
  // computations would part.
  const ControlData control = workedControl();
  HourRecord hour{183, 13, {300.0f, 5.0f, 297.0f, 1.0f, 7.0f, 296.0f, 302.0f}};
  UnstableHour unstable;
  // The last argument receives the intermediate quantities of an unstable hour, which the result
  // itself does not hold.
  const HourResult result = computeHour(makeRunConstants(), control, hour, &unstable);
  const std::pair<const char*, float> expected[] = {
      {"DTHDZ", result.DTHDZ}, {"THB12", result.THB12}, {"THB03", result.THB03},
      {"RI", unstable.RI},     {"OBL", unstable.OBL},   {"X0", unstable.X0},
      {"X1", unstable.X1},     {"X2", unstable.X2},     {"USTAR", unstable.USTAR},
      {"THSTAR", unstable.THSTAR}, {"HO", result.HO}};
  EXPECT_TRUE(outcome.output.starts_with("hour day 183 hour 13, record 2 of TOWER.MET\n"))
      << outcome.output;
  std::size_t from = 0;
  for (const auto& [name, value] : expected) {
    std::string line = "  " + std::string(name);
    // Two blanks, the name and a fill to ten characters, which is the column where the view starts
    // its values.
    line.resize(10, ' ');
    line += shortestReal(value) + "\n";
    // Searching on from the last match makes the order count: a quantity printed too early is not
    // found.
    const std::size_t at = outcome.output.find(line, from);
    EXPECT_NE(at, std::string::npos) << line << outcome.output;
    // After a miss the start stays where it was, so the quantities that follow are still checked
    // on their own.
    if (at != std::string::npos) from = at;  // and in the order computed
  }
  EXPECT_EQ(outcome.status, 0);

  // Both winds are 0 in an unstable hour. TBAR, the mean of 300 and 299, is still reached; the
  // next step divides by the square of U1/Z1 and stops.
  RunOutcome failing = runProgram(check(
      kFixedControl, "182 16  300.00    0.00  299.00  123.00    0.00  298.50  301.00\n",
      {"--quiet", "--hour", "182", "16"}));
  EXPECT_NE(failing.output.find("  TBAR    299.5\n  stops at RI = gradient*(G/TBAR)/(U1/Z1)^2 "
                                "(U2 equals U1): run-time error M6103: MATH - floating-point "
                                "error: divide by 0\n"),
            std::string::npos)
      << failing.output;
  // A day and hour that the data do not hold are answered in words, not treated as a usage fault.
  RunOutcome absent = runProgram(check(kFixedControl, fixedHours(1, 2), {"--hour", "5", "1"}));
  EXPECT_TRUE(absent.output.starts_with("hour day 5 hour 1: not among the hours read\n"))
      << absent.output;
  // The option needs a day and an hour; with one of them missing the command line is refused.
  EXPECT_EQ(runProgram(check(kFixedControl, fixedHours(1, 2), {"--hour", "5"})).status, 2);
}

}  // namespace
