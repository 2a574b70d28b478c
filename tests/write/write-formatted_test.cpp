// Format-directed output: the hourly lines, literals, reversion and the
// mismatches and format breaks that end the run.
#include "write/write-formatted.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/captured-output.h"

namespace {

std::string writtenToFile(const PreparedFormat& format, const std::vector<OutputItem>& items) {
  CapturedOutput out;
  OutputConnection unit;
  connectTextOutput(unit, out.handle(), "TOWER.ASC");
  writeFormatted(unit, format, items);
  writeBuffer(unit);
  return out.bytes();
}

TEST(WriteFormatted, HourlyLinesOfTheExampleHours) {
  CapturedOutput out;
  OutputConnection unit;
  connectTextOutput(unit, out.handle(), "TOWER.ASC");
  const OutputItem unstable[] = {182, 14, 123.0f, 4.0f, 299.55878f, 299.84802f, -0.1152f, 145.698f};
  const OutputItem stable[] = {182, 2, 0.5f, 1.25f, 288.3f, 287.95f, 0.0326f, 0.0f};
  writeFormatted(unit, hourlyLineFormat(), unstable);
  writeFormatted(unit, hourlyLineFormat(), stable);
  writeBuffer(unit);
  EXPECT_EQ(out.bytes(),
            "  182   14   123.000     4.000   299.559   299.848     -.115   145.698\r\n"
            "  182    2      .500     1.250   288.300   287.950      .033      .000\r\n");
  EXPECT_EQ(out.bytes().size(), 144u);
}

struct LayoutCase {
  const char* format;
  std::vector<OutputItem> items;
  const char* bytes;
};

const LayoutCase kLayoutCases[] = {
    // Literals before, between and after the fields; X owes blanks.
    {"('<',I3,'|',F6.2,'>')", {7, 1.5f}, "<  7|  1.50>\r\n"},
    {"(I2,3X,I2)", {1, 2}, " 1    2\r\n"},
    // The items outlast the format: each pass is a record of its own.
    {"(I3)", {1, 2, 3}, "  1\r\n  2\r\n  3\r\n"},
    {"('a',I2,'b')", {1, 2}, "a 1b\r\na 2b\r\n"},
    {"(I2,(F5.1))", {1, 2.0f, 3.0f}, " 1  2.0\r\n  3.0\r\n"},
    {"(I2/I2)", {1, 2}, " 1\r\n 2\r\n"},
    // The walk stops at the next field or a colon once the items are out.
    {"(I2,'x',I2,'y')", {1}, " 1x\r\n"},
    {"(I2,:,'x')", {1}, " 1\r\n"},
    // A repeat count serves as many items.
    {"(3I2)", {1, 2, 3}, " 1 2 3\r\n"},
    // No items: the literals up to the first field.
    {"('only',I2)", {}, "only\r\n"},
    // Asterisks when a value does not fit.
    {"(2I5,6F10.3)", {100000, -5, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1234567.8f},
     "*****   -5      .000      .000      .000      .000      .000**********\r\n"},
};

TEST(WriteFormatted, LayoutThroughTheWalk) {
  for (const auto& c : kLayoutCases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(writtenToFile(prepareFormat(c.format), c.items), c.bytes);
  }
}

struct FailureCase {
  const char* format;
  std::vector<OutputItem> items;
  const char* code;
};

const FailureCase kFailureCases[] = {
    {"(F5.1)", {1}, "F6207"},
    {"(I5)", {1.0f}, "F6206"},
    {"('no field')", {1}, "F6207"},
    {"('no field')", {1.0f}, "F6206"},
    {"(I3,Q)", {1, 2}, "F6989"},
    {"(I3", {1, 2}, "F6988"},
};

TEST(WriteFormatted, MismatchesAndFormatBreaksEndTheRun) {
  for (const auto& c : kFailureCases) {
    SCOPED_TRACE(c.format);
    try {
      writtenToFile(prepareFormat(c.format), c.items);
      ADD_FAILURE() << "no report";
    } catch (const RunReport& report) {
      EXPECT_EQ(report.code, c.code);
      EXPECT_EQ(report.where, "WRITE(TOWER.ASC)");
    }
  }
}

// A break that stands after the fields the items need is never reached.
TEST(WriteFormatted, BreakBeyondTheLastItemIsNotReported) {
  EXPECT_EQ(writtenToFile(prepareFormat("(I3,I3,Q)"), {1}), "  1\r\n");
}

// The hourly line placed at once and the line placed field by field through
// the walk give the same file, also where the lines straddle the 1024-byte
// blocks (the first boundary falls inside line 15), where line 128 fills the
// buffer to its last byte, so that line 129 finds no room at all, and where
// a value takes the general editors.
TEST(WriteFormatted, HourlyLineAtOnceEqualsTheWalkedLine) {
  CapturedOutput walkedOut, atOnceOut;
  OutputConnection walked, atOnce;
  connectTextOutput(walked, walkedOut.handle(), "TOWER.ASC");
  connectTextOutput(atOnce, atOnceOut.handle(), "TOWER.ASC");
  for (int hour = 0; hour < 130; ++hour) {
    const float base = static_cast<float>(hour) * 37.123f - 1500.0f;
    const float values[] = {base, base / 1000.0f, -base * 1000.0f, 0.0f, 1234567.8f, -0.0004f};
    const std::int32_t IDAY = hour * 1234 - 5000;
    const OutputItem items[] = {IDAY,      hour,      values[0], values[1],
                                values[2], values[3], values[4], values[5]};
    writeFormatted(walked, hourlyLineFormat(), items);
    writeHourlyLine(atOnce, IDAY, hour, values);
    EXPECT_EQ(atOnce.count, walked.count) << "hour " << hour;
    // What has reached the file so far is the same after every line.
    EXPECT_EQ(atOnceOut.bytes(), walkedOut.bytes()) << "hour " << hour;
  }
  writeBuffer(walked);
  writeBuffer(atOnce);
  EXPECT_EQ(atOnceOut.bytes(), walkedOut.bytes());
  EXPECT_EQ(atOnceOut.bytes().size(), 9360u);
}

}  // namespace
