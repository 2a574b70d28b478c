// Where a read stands when a report ends it: the record number kept on the
// unit, the item, the columns of its field, and the part of the control
// file being read.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "driver/control.h"
#include "format/format.h"
#include "io/report.h"
#include "io/scratch-input.h"
#include "read/read-formatted.h"

namespace {

// Provokes reports at known spots and checks the position left behind once the exception is
// caught. Tower reads leave theirs in the buffers and in the unit's record count, format parsing
// leaves it in a Fault element at the end of the prepared format, and control reads leave it in a
// ControlPart that the caller passes in. Each of these lives outside the throwing call, which is
// why it can still be read in or after the catch.
struct PlaceCase {
  std::string name;
  std::string format;
  int MAXC;
  std::string records;
  std::string code;
  std::int64_t record;  // unit.records after the report
  bool inRecord;
  // Index into the item list from 0: IDAY is 0, IHOUR 1 and V(p) is p + 1. When every item has
  // been read it equals the size of the list, 9 for MAXC 7.
  std::size_t item;
  // Counted from 1, both ends included; 0 means that no field was reached.
  std::int64_t firstColumn, lastColumn;
};

// In the first row I3, I3 and two F8.2 fields take columns 1 to 22, so the bad third real stands
// in 23 to 30 as item 4. In the comma row, 182, 14 and 293.15 with their commas fill 14 columns,
// which leaves x alone in column 15.
const PlaceCase kPlaces[] = {
    {"a bad real in the second record", "(2I3,7F8.2)", 7,
     "182 14  300.00    3.00  299.00  123.00    4.00  298.50  301.00\n"
     "182 15  300.00    3.00  29x.00\n",
     "F6103", 2, true, 4, 23, 30},
    {"a field ended by its comma", "(2I5,7F10.0)", 7, "182,14,293.15,x,5\n", "F6103", 1, true, 3,
     15, 15},
    {"a field cut by the end of its record", "(2I3/(F8.2))", 3, "182 14\n  1.00\n  x\n",
     "F6103", 3, true, 3, 1, 3},
    {"a field after a tab to column 20", "(2I3,T20,F8.2)", 1, "182 14             1.x\n",
     "F6103", 1, true, 2, 20, 22},
    {"a day that is no integer", "(2I3,7F8.2)", 7, "1.5 14\n", "F6101", 1, true, 0, 1, 3},
    {"a break of the format before any record", "2I3,7F8.2)", 7, "182 14\n", "F6981", 0, false,
     0, 0, 0},
    {"an integer item meeting F, before its field", "(2F3.0)", 0, "182 14\n", "F6207", 0, false,
     0, 0, 0},
    {"a break of the format after the last item", "(2I3,7F8.2", 7,
     "182 14  300.00    3.00  299.00  123.00    4.00  298.50  301.00\n", "F6988", 1, true, 9, 55,
     62},
};

TEST(ReadPlace, TowerReadsKeepTheirPlace) {
  for (const auto& c : kPlaces) {
    SCOPED_TRACE(c.name);
    ScratchInput input(c.records, ScratchInput::As::TextFile, "TOWER.MET");
    PreparedFormat format = prepareFormat(c.format);
    HourRecord record;
    // The items point into record, so the reads fill it directly and it has to outlive the list.
    std::vector<FormattedItem> items{&record.IDAY, &record.IHOUR};
    for (int p = 0; p < c.MAXC; ++p) items.push_back(&record.V[static_cast<std::size_t>(p)]);
    FormattedReadBuffers buffers;
    std::string code;
    try {
      // Good records are read and dropped until a report breaks the loop; the first row needs two
      // reads to reach its fault.
      while (readFormatted(input.unit, format, items, true, buffers) == 0) {
      }
    } catch (const RunReport& report) {
      code = report.code;
    }
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(input.unit.records, c.record);
    EXPECT_EQ(buffers.place.inRecord, c.inRecord);
    EXPECT_EQ(buffers.place.item, c.item);
    EXPECT_EQ(buffers.place.firstColumn, c.firstColumn);
    // Rows without a field carry 0 as a filler, so the last column is compared only when there is
    // a first one.
    if (c.firstColumn > 0) {
      EXPECT_EQ(buffers.place.lastColumn, c.lastColumn);
    }
  }
}

TEST(ReadPlace, FormatBreaksKeepTheirColumn) {
  struct BreakCase {
    std::string text;
    int code;
    std::uint32_t at;  // from 0
  };
  // Offsets point at the character that breaks the format. "(2I3" breaks at 4, one past its end,
  // and the long repeat count at 10, its tenth digit: nine nines still fit a 32-bit integer, ten
  // do not.
  const BreakCase cases[] = {
      {"  2I3)", 6981, 2},        {"(2I3,7F8.2,Q)", 6989, 11}, {"(I3,,I3)", 6989, 4},
      {"(F6)", 6987, 3},          {"(X)", 6984, 1},            {"(2I3", 6988, 4},
      {"(99999999999X)", 6991, 10}, {"(B,I3)", 6985, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    PreparedFormat format = prepareFormat(c.text);
    // A broken format does not make prepareFormat throw; the break is kept as the last element,
    // and a read reports it only when it gets that far.
    ASSERT_EQ(format.elements.back().edit, Edit::Fault);
    EXPECT_EQ(static_cast<int>(format.elements.back().faultCode), c.code);
    EXPECT_EQ(format.elements.back().textStart, c.at);
  }
}

struct ControlCase {
  std::string name;
  std::string text;
  std::string code;  // empty when the control data are read
  ControlPart part;
  // Blank lines count too: two blank lines, two of heights, one of slots and the format line make
  // 6.
  std::int64_t records;
};

const ControlCase kControls[] = {
    {"one line per part", "0.01 2 10 20\n1 2 3 4 5 6 7\n(2I3,7F8.2)\n", "", ControlPart::Done,
     3},
    {"heights over two lines, blank lines before", "\n\n0.01 2\r\n10 20\r\n1 2 3 4 5 6 7\n(A)\n",
     "", ControlPart::Done, 6},
    {"a bad height on the second line", "0.01 2\r\n 10.0 x20\r\n", "F6103", ControlPart::Heights,
     2},
    {"a slot outside the record", "0.01 2 10 20\n1 2 3\n4 9 6 7\n(A)\n", "F6506",
     ControlPart::Slots, 3},
    {"the file ends before the format line", "0.01 2 10 20\n1 2 3 4 5 6 7\n", "F6501",
     ControlPart::FormatLine, 2},
    {"a quoted value among the heights", "0.01 'two'\n10 20\n", "F6504", ControlPart::Heights, 1},
};

TEST(ReadPlace, ControlFileParts) {
  for (const auto& c : kControls) {
    SCOPED_TRACE(c.name);
    ScratchInput input(c.text, ScratchInput::As::TextFile);
    ControlData control;
    // Passed by address so that the part reached is still known after a throw.
    ControlPart part = ControlPart::Heights;
    std::string code;
    try {
      readControlData(input.unit, control, &part);
    } catch (const RunReport& report) {
      code = report.code;
    }
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(part, c.part);
    EXPECT_EQ(input.unit.records, c.records);
  }
}

}  // namespace
