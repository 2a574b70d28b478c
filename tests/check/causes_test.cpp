// The causes a file's text shows: line ends counted as the program counts
// records, in whatever pieces the file is read; decimal commas told apart
// from comma-separated values; comment marks.
#include "check/causes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct LineEndCase {
  std::string text;
  std::int64_t records, loneCRs, firstLine, firstColumn;
};

const LineEndCase kLineEnds[] = {
    {"", 0, 0, 0, 0},
    {"182 1\r\n182 2\r\n", 2, 0, 0, 0},
    {"182 1\n182 2", 2, 0, 0, 0},
    {"182 1\r182 2\r182 3\r", 1, 2, 1, 6},
    {"182 1\r\n182 2\r182 3\n", 2, 1, 2, 6},
    {"182 1\r\r\n", 1, 1, 1, 6},
    // A run of Ctrl-Z and NUL bytes that ends the file holds no record;
    // followed by data it is data.
    {"182 1\n\x1A\x1A", 1, 0, 0, 0},
    {"182 1\n\x1A" "1", 2, 0, 0, 0},
    {std::string("182 1\n\0", 7), 1, 0, 0, 0},
};

TEST(LineEndScan, CountsAsTheProgramReads) {
  for (const LineEndCase& c : kLineEnds) {
    SCOPED_TRACE(c.text);
    LineEndScan whole;
    whole.feed(c.text);
    // Byte by byte, as a block boundary may fall anywhere: between a CR
    // and its LF too.
    LineEndScan pieces;
    for (char byte : c.text) pieces.feed(std::string_view(&byte, 1));
    for (const LineEndScan* scan : {&whole, &pieces}) {
      EXPECT_EQ(scan->records(), c.records);
      EXPECT_EQ(scan->loneCRs(), c.loneCRs);
      EXPECT_EQ(scan->firstLine(), c.firstLine);
      EXPECT_EQ(scan->firstColumn(), c.firstColumn);
    }
  }
}

struct CommaCase {
  std::string record;
  std::int64_t column;  // 0: no decimal comma
  std::string number;
};

const CommaCase kCommas[] = {
    {"182  1  285,99    1,81  286,34", 9, "285,99"},
    {"182;1;297,83;3,42", 7, "297,83"},
    {"182\t1\t-0,5\t2", 7, "-0,5"},
    // Comma-separated values: commas between numbers without blanks, or a
    // blank after each comma.
    {"182,1,286,2,286,1014,3,287,286", 0, ""},
    {"182,1,285.99,1.81", 0, ""},
    {"182, 1, 285, 99", 0, ""},
    {"182  1  285,   99", 0, ""},
    {"182  1  ,5  5,", 0, ""},
    {"182  1  2,5x", 0, ""},
};

TEST(DecimalComma, ToldApartFromCommaSeparatedValues) {
  for (const CommaCase& c : kCommas) {
    SCOPED_TRACE(c.record);
    const NumberText found = decimalComma(c.record);
    EXPECT_EQ(found.column, c.column);
    EXPECT_EQ(std::string(found.text), c.number);
  }
}

TEST(CommentColumn, TheMarkAfterBlanks) {
  EXPECT_EQ(commentColumn("# day hour"), 1);
  EXPECT_EQ(commentColumn(" \t! note"), 3);
  EXPECT_EQ(commentColumn(";"), 1);
  EXPECT_EQ(commentColumn("182  1 # late"), 0);
  EXPECT_EQ(commentColumn("   "), 0);
}

}  // namespace
