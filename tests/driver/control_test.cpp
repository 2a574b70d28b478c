// The control file and the tower records: heights, slots, the format line,
// MAXC, and the hourly reads through a kept format.
#include "driver/control.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include "flux/hour.h"
#include "io/report.h"
#include "io/scratch-input.h"

// Counts the allocations of the whole test program, so that a test can
// check that a stretch of work allocates nothing.
namespace {
// Covers the way from the control file's text to the values an hour is computed from. The first
// tests read heights, slots and format line with readControlData, and check what is left when that
// fails; the later ones build a ControlData by hand and let a TowerReader read records through its
// format. This counter is raised by the replaced operator new below, and the last test compares it
// before and after a stretch of reads to show that they allocate nothing.
std::size_t allocationCount = 0;
}  // namespace

// Replaces the global allocation function for the whole program, so allocations inside the library
// under test and in the standard containers are counted too. The default array form calls this
// one.
void* operator new(std::size_t size) {
  ++allocationCount;
  // malloc(0) may return null, which would look like a failure here, so at least one byte is asked
  // for.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// Memory now comes from malloc, so both forms of delete have to hand it to free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Takes the length from the array, since the format line is filled up with blanks and has no
// terminating NUL.
std::string formatLine(const ControlData& control) {
  return std::string(control.FMTLINE.data(), control.FMTLINE.size());
}

// Brings a line to the 80 characters of FMTLINE: shorter ones are filled with blanks, longer ones
// cut.
std::string padded(std::string_view line) {
  std::string s(line);
  s.resize(80, ' ');
  return s;
}

TEST(ReadControlData, TheExampleControlFile) {
  ScratchInput file("0.01  2.0  10.0  20.0\n1 2 3 4 5 6 7\n(2I3,7F8.2)\n",
                    ScratchInput::As::TextFile, "KVBMET.INP");
  ControlData control;
  readControlData(file.unit, control);
  EXPECT_EQ(control.Z0, 0.01f);
  EXPECT_EQ(control.Z1, 2.0f);
  EXPECT_EQ(control.Z2, 10.0f);
  EXPECT_EQ(control.Z3, 20.0f);
  EXPECT_EQ(control.ICOL, (std::array<std::int32_t, 7>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(formatLine(control), padded("(2I3,7F8.2)"));
}

TEST(ReadControlData, EachReadStartsOnANewLine) {
  // Heights over two lines, a fifth value ignored, the slots over two lines,
  // and a format line longer than 80 characters cut after column 80.
  std::string longLine = "(2I3,7F8.2)" + std::string(69, ' ') + "cut here";
  // The format text has 11 characters and 69 blanks follow, so "cut here" starts in column 81. The
  // slot 8 would be out of range, but it is the eighth value and is ignored like the fifth height.
  ScratchInput file("0.01 2.0\n10.0 20.0 99.0\n3 4 1 7\n2 6 5 8\n" + longLine + "\nnever read\n",
                    ScratchInput::As::TextFile, "KVBMET.INP");
  ControlData control;
  readControlData(file.unit, control);
  EXPECT_EQ(control.Z2, 10.0f);
  EXPECT_EQ(control.Z3, 20.0f);
  EXPECT_EQ(control.ICOL, (std::array<std::int32_t, 7>{3, 4, 1, 7, 2, 6, 5}));
  EXPECT_EQ(formatLine(control), padded("(2I3,7F8.2)"));
}

TEST(ReadControlData, FailuresNameTheControlFile) {
  struct Case {
    std::string_view file;
    std::string_view code;
    bool formatLineRead;
  };
  // Each fault lies ahead of the format line: the file ends too early, or a slot is 0, 8 or -1.
  constexpr Case kCases[] = {
      {"0.01 2.0 10.0 20.0\n1 2 3 4 5 6 7\n", "F6501", false},
      {"0.01 2.0 10.0 20.0\n1 2 3 4 5 6 0\n(2I3,7F8.2)\n", "F6506", false},
      {"0.01 2.0 10.0 20.0\n1 2 3 4 5 6 8\n(2I3,7F8.2)\n", "F6506", false},
      {"0.01 2.0 10.0 20.0\n-1 2 3 4 5 6 7\n(2I3,7F8.2)\n", "F6506", false},
      {"0.01 2.0 10.0\n", "F6501", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    ScratchInput file(c.file, ScratchInput::As::TextFile, "KVBMET.INP");
    ControlData control;
    try {
      readControlData(file.unit, control);
      ADD_FAILURE() << "no report";
    } catch (const RunReport& report) {
      EXPECT_EQ(report.code, c.code);
      EXPECT_EQ(report.where, "READ(KVBMET.INP)");
      EXPECT_EQ(report.exitStatus, 1);
      if (c.code == "F6506") {
        EXPECT_EQ(report.message, "column slot must lie between 1 and 7");
      }
    }
    // The format line is read last, so after any of these failures it must still hold the NUL it
    // started with.
    EXPECT_EQ(control.FMTLINE[0], '\0');
  }
}

TEST(ComputeMAXC, IsTheLargestSlotOrZero) {
  struct Case {
    std::array<std::int32_t, 7> ICOL;
    std::int32_t MAXC;
  };
  // MAXC is how many values a record must supply. Slots may repeat, so {1, 2, 3, 4, 5, 5, 1} needs
  // five values, not seven.
  constexpr Case kCases[] = {
      {{1, 2, 3, 4, 5, 6, 7}, 7},
      {{3, 4, 1, 7, 2, 6, 5}, 7},
      {{1, 2, 3, 4, 5, 5, 1}, 5},
      {{2, 2, 2, 2, 2, 2, 2}, 2},
      {{0, -3, 0, 0, 0, 0, 0}, 0},
  };
  for (const auto& c : kCases) EXPECT_EQ(computeMAXC(c.ICOL), c.MAXC);
}

// Sets only the slots and the format line. A test that goes on to computeHour has to set the
// heights itself, since the computation divides by them.
ControlData controlWith(std::string_view format, std::array<std::int32_t, 7> ICOL) {
  ControlData control;
  control.ICOL = ICOL;
  std::string line = padded(format);
  std::copy(line.begin(), line.end(), control.FMTLINE.begin());
  return control;
}

// The second record ends without a line end and must still count as a record.
constexpr std::string_view kTower =
    "182 14  293.15    3.42  291.87   12.34    5.07  290.55  295.20\n"
    "182 15  294.15    4.42  292.87   13.34    6.07  291.55  296.20";

TEST(TowerReader, ReadsEveryRecordThenReportsTheEnd) {
  ScratchInput tower(kTower, ScratchInput::As::TextFile, "TOWER.MET");
  ControlData control = controlWith("(2I3,7F8.2)", {3, 4, 1, 7, 2, 6, 5});
  TowerReader reader(tower.unit, control);
  EXPECT_EQ(reader.MAXC(), 7);
  HourRecord record;
  ASSERT_TRUE(reader.readTowerRecord(record));
  EXPECT_EQ(record.IDAY, 182);
  EXPECT_EQ(record.IHOUR, 14);
  // The values stay in the order of the record; the slots are applied later, in computeHour.
  EXPECT_EQ(record.V, (std::array<float, 7>{293.15f, 3.42f, 291.87f, 12.34f, 5.07f, 290.55f,
                                            295.2f}));
  ASSERT_TRUE(reader.readTowerRecord(record));
  EXPECT_EQ(record.IHOUR, 15);
  EXPECT_EQ(record.V[6], 296.2f);
  EXPECT_FALSE(reader.readTowerRecord(record));
  // Asking again after the end gives false again, not a report.
  EXPECT_FALSE(reader.readTowerRecord(record));
}

TEST(TowerReader, SlotsPickTheirQuantitiesFromTheRecordPositions) {
  // CARRY is slot 4 and U2 slot 5: with slots 3 4 1 7 2 6 5 they come from
  // the seventh and the second value of the record.
  ScratchInput tower(kTower, ScratchInput::As::TextFile, "TOWER.MET");
  ControlData control = controlWith("(2I3,7F8.2)", {3, 4, 1, 7, 2, 6, 5});
  control.Z0 = 0.01f;
  control.Z1 = 2.0f;
  control.Z2 = 10.0f;
  control.Z3 = 20.0f;
  TowerReader reader(tower.unit, control);
  HourRecord record;
  ASSERT_TRUE(reader.readTowerRecord(record));
  // CARRY and U2 go through the computation unchanged, so they show which position each slot
  // picked: V[7 - 1] = 295.2 and V[2 - 1] = 3.42.
  HourResult result = computeHour(makeRunConstants(), control, record);
  EXPECT_EQ(result.IDAY, 182);
  EXPECT_EQ(result.CARRY, 295.2f);
  EXPECT_EQ(result.U2, 3.42f);
}

TEST(TowerReader, PositionsBeyondMAXCKeepTheirValues) {
  ScratchInput tower(kTower, ScratchInput::As::TextFile, "TOWER.MET");
  ControlData control = controlWith("(2I3,7F8.2)", {1, 2, 3, 4, 5, 5, 1});
  TowerReader reader(tower.unit, control);
  EXPECT_EQ(reader.MAXC(), 5);
  HourRecord record;
  // Marks positions 6 and 7 before the read. With MAXC 5 the read stops after V[4], so both marks
  // must survive.
  record.V[5] = 1.0f;
  record.V[6] = 2.0f;
  ASSERT_TRUE(reader.readTowerRecord(record));
  EXPECT_EQ(record.V[4], 5.07f);
  EXPECT_EQ(record.V[5], 1.0f);
  EXPECT_EQ(record.V[6], 2.0f);
  // The rest of the first record was skipped.
  ASSERT_TRUE(reader.readTowerRecord(record));
  EXPECT_EQ(record.IHOUR, 15);
}

// Reads a whole file through one kept format, and again preparing the
// format afresh for every record: each record must end the same way.
std::string outcomes(std::string_view format, std::string_view file, bool keepFormat) {
  // The largest slot is 2, so each read asks for IDAY, IHOUR and two reals.
  ControlData control = controlWith(format, {1, 2, 1, 1, 1, 1, 2});
  ScratchInput tower(file, ScratchInput::As::TextFile, "TOWER.MET");
  InputConnection& unit = tower.unit;
  std::string result;
  TowerReader kept(unit, control);
  HourRecord record;
  // Six tries are more than the three records of the file need, so the loop ends by "end" or by a
  // code.
  for (int i = 0; i < 6; ++i) {
    try {
      // The fresh reader is a temporary on the same unit. The place in the file belongs to the
      // unit, so it goes on from the last record just as the kept reader does.
      bool read = keepFormat ? kept.readTowerRecord(record)
                             : TowerReader(unit, control).readTowerRecord(record);
      if (!read) return result + "end";
      result += std::to_string(record.IDAY) + "/" + std::to_string(record.IHOUR) + "/" +
                std::to_string(record.V[0]) + "/" + std::to_string(record.V[1]) + " ";
    } catch (const RunReport& report) {
      return result + report.code;
    }
  }
  return result;
}

TEST(TowerReader, AKeptFormatReadsLikeAFreshOne) {
  struct Case {
    std::string_view format;
    std::string_view expected;
  };
  // Modes set after the last item, a break after the items a read needs,
  // and reversion onto a later record.
  constexpr std::string_view kFile = "  1  2    15    25\n  3  4    35    45\n  5  6\n";
  // A 2P left over from the first record would turn 3.5 into 0.035 in the second. In the fourth
  // row the format reverts to (F6.1) on the next record, whose first six columns "  3  4" read as
  // 34 and so as 3.4. In the last row it reverts to the whole format and meets I3 with a real
  // item.
  constexpr Case kCases[] = {
      {"(2I3,F6.1,F6.1,BZ,2P)",
       "1/2/1.500000/2.500000 3/4/3.500000/4.500000 5/6/0.000000/0.000000 end"},
      {"(2I3,3F6.1,Q",
       "1/2/1.500000/2.500000 3/4/3.500000/4.500000 5/6/0.000000/0.000000 end"},
      {"(2I3,F6.1,Q", "F6989"},
      {"(2I3,(F6.1))", "1/2/1.500000/3.400000 end"},
      {"(2I3,F6.1)", "F6206"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(outcomes(c.format, kFile, true), c.expected);
    EXPECT_EQ(outcomes(c.format, kFile, false), c.expected);
  }
}

TEST(TowerReader, ReadsRecordsWithoutAllocatingAfterTheFirst) {
  // Each form a tower file takes: fixed columns, comma-ended fields, wide
  // exponent fields, and a format that reverts onto a second record.
  struct Case {
    std::string_view format;
    std::string_view record;
  };
  constexpr Case kCases[] = {
      {"(2I3,7F8.2)", "182 14  293.15    3.42  291.87   12.34    5.07  290.55  295.20\r\n"},
      {"(2I5,7F10.0)", "182,14,293.15,3.42,291.87,12.34,5.07,290.55,295.2\n"},
      {"(2I5,7E16.8)",
       "  182   14  2.93149994E+02  3.42000008E+00  2.91869995E+02  1.23400002E+01"
       "  5.07000017E+00  2.90549988E+02  2.95200012E+02\n"},
      {"(2I3/(7F8.2))", "182 14\n  293.15    3.42  291.87   12.34    5.07  290.55  295.20\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.format);
    std::string file;
    for (int i = 0; i < 200; ++i) file += c.record;
    ScratchInput tower(file, ScratchInput::As::TextFile, "TOWER.MET");
    ControlData control = controlWith(c.format, {1, 2, 3, 4, 5, 6, 7});
    TowerReader reader(tower.unit, control);
    HourRecord record;
    // The first read may still allocate, for instance to grow its buffers; counting starts after
    // it.
    ASSERT_TRUE(reader.readTowerRecord(record));
    std::size_t before = allocationCount;
    // Starts at 1 for the record read above. Assertions are kept out of the counted loop, as they
    // could allocate themselves.
    int reads = 1;
    while (reader.readTowerRecord(record)) ++reads;
    EXPECT_EQ(allocationCount, before);
    // Counts reads, not lines: the last form takes two lines for each read.
    EXPECT_EQ(reads, 200);
    EXPECT_EQ(record.V[6], 295.2f);
  }
}

}  // namespace
