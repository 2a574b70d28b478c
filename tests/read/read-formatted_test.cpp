// Reading tower-like records through run-time formats, walked and planned:
// numeric fields, positioning, reversion, A and Z fields, the errors and the
// end of the file, and the planned read held against the walk.
#include "read/read-formatted.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "format/format.h"
#include "io/report.h"
#include "io/scratch-input.h"
#include "read/compared-reads.h"
#include "read/planned-read.h"

namespace {

// One tower-like read: IDAY, IHOUR, V(1) ... V(MAXC), end branch set.
struct TowerRead {
  std::int32_t IDAY{-1};
  std::int32_t IHOUR{-1};
  std::array<float, 7> V{kUntouched, kUntouched, kUntouched, kUntouched,
                         kUntouched, kUntouched, kUntouched};
  int status{0};
  std::string code;  // the report's code when the read ended the run
};

void readTower(InputConnection& unit, const PreparedFormat& format, int MAXC, TowerRead& out) {
  std::vector<FormattedItem> items{&out.IDAY, &out.IHOUR};
  for (int p = 0; p < MAXC; ++p) items.push_back(&out.V[static_cast<std::size_t>(p)]);
  try {
    out.status = readFormatted(unit, format, items, true);
  } catch (const RunReport& report) {
    out.code = report.code;
    EXPECT_EQ(report.where, "READ(TOWER.MET)");
  }
}

// Reads records until the end of the file or a report, at most `reads`.
std::vector<TowerRead> readTowerFile(std::string_view format, std::string_view file, int MAXC,
                                     int reads = 1) {
  ScratchInput data(file, ScratchInput::As::TextFile, "TOWER.MET");
  InputConnection& unit = data.unit;
  PreparedFormat prepared = prepareFormat(format);
  std::vector<TowerRead> results;
  for (int i = 0; i < reads; ++i) {
    TowerRead& read = results.emplace_back();
    readTower(unit, prepared, MAXC, read);
    if (read.status != 0 || !read.code.empty()) break;
  }
  return results;
}

constexpr std::string_view kRecord =
    "182 14293.15  3.42291.87  1234  5.07290.55 295.2\n";
constexpr std::array<float, 7> kRecordValues{293.15f, 3.42f, 291.87f, 12.34f,
                                             5.07f,   290.55f, 295.2f};
constexpr float U = kUntouched;

struct ValueCase {
  std::string_view format;
  std::string_view record;
  int MAXC;
  std::int32_t IDAY;
  std::int32_t IHOUR;
  std::array<float, 7> V;
};

const ValueCase kValues[] = {
    {"(2I3,7F6.2)", kRecord, 7, 182, 14, kRecordValues},
    {"(2i3,7f6.2)", kRecord, 7, 182, 14, kRecordValues},
    {"( 2 I 3 , 7 F 6 . 2 )", kRecord, 7, 182, 14, kRecordValues},
    {"(2I3,7F6.2) day hour values", kRecord, 7, 182, 14, kRecordValues},
    {"(2I3,7F6.2)", kRecord, 5, 182, 14, {293.15f, 3.42f, 291.87f, 12.34f, 5.07f, U, U}},
    // Fields beyond the end of a short record read as 0.
    {"(2I3,7F6.2)", "182 14\n", 7, 182, 14, {0, 0, 0, 0, 0, 0, 0}},
    {"(2I3,7F6.2)", "1 2 3\n", 0, 12, 3, {U, U, U, U, U, U, U}},
    {"(2I3,7F6.2)", "18\n", 2, 18, 0, {0, 0, U, U, U, U, U}},
    {"(2I3,7F6.2)", "\n", 1, 0, 0, {0, U, U, U, U, U, U}},
    // A CR ends the record's data.
    {"(2I3,7F6.2)", "182 14  1.50\r  2.50\n", 2, 182, 14, {1.5f, 0, U, U, U, U, U}},
    {"(2I3,7F6.2)", "182 14     -  -.  \n", 2, 182, 14, {0, 0, U, U, U, U, U}},
    // Blank control: BZ reads blanks as zeros, BN (the default) drops them.
    {"(BZ,2I3,7F6.2)", "  1  2  12  \n", 1, 1, 2, {12.0f, U, U, U, U, U, U}},
    {"(2I3,7F6.2)", "  1  2  12  \n", 1, 1, 2, {0.12f, U, U, U, U, U, U}},
    {"(2I3,BZ,F6.2,BN,F6.2)", "  1  2  12    12  \n", 2, 1, 2, {12.0f, 0.12f, U, U, U, U, U}},
    {"(BZ,2I3,F6.2)", "  1  2 -1.5 \n", 1, 1, 2, {-1.5f, U, U, U, U, U, U}},
    // Blanks right after an exponent letter are dropped even under BZ.
    {"(BZ,2I1,F8.0)", "12 1.5E 2 \n", 1, 1, 2, {1.5e20f, U, U, U, U, U, U}},
    {"(2I3,F8.2)", "\t18 14\t 1.5\t\t\n", 1, 18, 14, {1.5f, U, U, U, U, U, U}},
    // Implied decimals apply without a point; the scale factor only without
    // an exponent, and it holds for the fields after it.
    {"(2I1,F6.3,F6.3,F6.0)", "12  1234 1.234  1234\n", 3, 1, 2,
     {1.234f, 1.234f, 1234.0f, U, U, U, U}},
    {"(2I1,-2PF6.2,F8.2,F6.2)", "12  1234  1.5E2  1.5\n", 3, 1, 2,
     {1234.0f, 150.0f, 150.0f, U, U, U, U}},
    // Implied decimals apply with an exponent too.
    {"(2I1,2P,E6.1,D6.1,G6.1)", "12    15   1.5 15E+1\n", 3, 1, 2,
     {0.015f, 0.015f, 15.0f, U, U, U, U}},
    // Commas end fields early and are consumed.
    {"(2I5,7F10.0)", "182,14,293.15,3.42,291.87,12.34,5.07,290.55,295.2\n", 7, 182, 14,
     {293.15f, 3.42f, 291.87f, 12.34f, 5.07f, 290.55f, 295.2f}},
    {"(2I5,2F10.0)", "1,,2.5,\n", 2, 1, 0, {2.5f, 0, U, U, U, U, U}},
    // A field of width 0 is empty.
    {"(I3,I0,F0.0,F3.0)", "  7  8\n", 2, 7, 0, {0, 8.0f, U, U, U, U, U}},
};

TEST(ReadFormatted, NumericFields) {
  for (const auto& c : kValues) {
    SCOPED_TRACE(std::string(c.format) + " | " + std::string(c.record));
    std::vector<TowerRead> reads = readTowerFile(c.format, c.record, c.MAXC);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].code, "");
    EXPECT_EQ(reads[0].status, 0);
    EXPECT_EQ(reads[0].IDAY, c.IDAY);
    EXPECT_EQ(reads[0].IHOUR, c.IHOUR);
    for (std::size_t p = 0; p < 7; ++p) EXPECT_EQ(reads[0].V[p], c.V[p]) << "V(" << p + 1 << ")";
  }
}

const ValueCase kPositions[] = {
    {"(T4,I3,T1,I3,T7,7F6.2)", " 14182293.15  3.42291.87  1234  5.07290.55 295.2\n", 7, 182, 14,
     kRecordValues},
    {"(2I3,2X,7F6.2)", "182 14xx293.15  3.42\n", 2, 182, 14, {293.15f, 3.42f, U, U, U, U, U}},
    // Left moves read characters again, but never before column 1.
    {"(I3,TL10,I3)", "123\n", 0, 123, 123, {U, U, U, U, U, U, U}},
    // TL and TR count from the pending position: TR5,TL2 moves 3 right.
    {"(TR5,TL2,I3,T2,I2)", "000123\n", 0, 123, 0, {U, U, U, U, U, U, U}},
    {"(TR5,TL2,I3,T2,I2)", "0001234\n", 0, 123, 0, {U, U, U, U, U, U, U}},
    {"(2X,I2,TL4,I2)", "123456\n", 0, 34, 12, {U, U, U, U, U, U, U}},
    // A move past the record's end leaves nothing for the field.
    {"(I1,T20,I3)", "5 12\n", 0, 5, 0, {U, U, U, U, U, U, U}},
    {"(I1,T0,I3)", "5 12\n", 0, 5, 0, {U, U, U, U, U, U, U}},
    {"(I1,2147483647X,TL2147483647,TL2147483647,I1)", "56\n", 0, 5, 5, {U, U, U, U, U, U, U}},
    // Once a field has run into the record's end, later fields of that
    // record find no characters, even after a move to the left.
    {"(I3,T1,I3)", "12\n", 0, 12, 0, {U, U, U, U, U, U, U}},
    // A comma after a move to the left ends the field like any comma.
    {"(I2,TL2,I1,F3.0)", "12,345\n", 1, 12, 1, {2.0f, U, U, U, U, U, U}},
    // Commas before the column a record was first searched from, and the
    // commas of one record against those of the next.
    {"(T3,I1,T1,I2)", "1,2\n", 0, 2, 1, {U, U, U, U, U, U, U}},
    {"(I2/I2)", "5,\n34\n", 0, 5, 34, {U, U, U, U, U, U, U}},
    // A move pending when the record ends is dropped with it.
    {"(I2,5X/I2)", "12\n34\n", 0, 12, 34, {U, U, U, U, U, U, U}},
};

TEST(ReadFormatted, Positioning) {
  for (const auto& c : kPositions) {
    SCOPED_TRACE(std::string(c.format) + " | " + std::string(c.record));
    std::vector<TowerRead> reads = readTowerFile(c.format, c.record, c.MAXC);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].code, "");
    EXPECT_EQ(reads[0].IDAY, c.IDAY);
    EXPECT_EQ(reads[0].IHOUR, c.IHOUR);
    for (std::size_t p = 0; p < 7; ++p) EXPECT_EQ(reads[0].V[p], c.V[p]) << "V(" << p + 1 << ")";
  }
}

// Several reads from one file: the status of each read in turn, and the
// values of the first.
struct SequenceCase {
  std::string_view format;
  std::string_view file;
  int MAXC;
  std::string_view statuses;
  std::int32_t IDAY;  // of the last read
  std::array<float, 7> V;
};

const SequenceCase kSequences[] = {
    {"(2I3,7F6.2)", "  1  2  1.50\n  3  4  2.50\n", 1, "0 0 -1", 3, {2.5f, U, U, U, U, U, U}},
    // The rest of a record is skipped after the last item.
    {"(2I3,7F6.2)", "  1  2  1.50  9.99\n  3  4  2.50\n", 1, "0 0 -1", 3, {2.5f, U, U, U, U, U, U}},
    // A last line without its LF is still a record.
    {"(2I3,7F6.2)", "  1  2  1.50\n  3  4  2.50", 1, "0 0 -1", 3, {2.5f, U, U, U, U, U, U}},
    {"(2I3,7F6.2)", "", 1, "-1", -1, {U, U, U, U, U, U, U}},
    // A slash after the values skips a second record; at the end of the file
    // it meets the end of the file, the colon stops before it.
    {"(2I3,F6.2/)", "  1  2  1.50\n  3  4  2.50\n", 1, "0 -1", 1, {1.5f, U, U, U, U, U, U}},
    {"(2I3,F6.2/)", "  1  2  1.50\n", 1, "-1", 1, {1.5f, U, U, U, U, U, U}},
    {"(2I3,F6.2,:/)", "  1  2  1.50\n  3  4  2.50\n", 1, "0 0 -1", 3, {2.5f, U, U, U, U, U, U}},
    {"(/2I3,F6.2)", "skipped\n  1  2  1.50\n", 1, "0 -1", 1, {1.5f, U, U, U, U, U, U}},
    // Reversion reads the rest of the items from the following records.
    {"(2I3/(F8.2))", "  1  2\n    1.50\n    2.50\n    3.50\n  3  4\n", 3, "0 -1", 3,
     {1.5f, 2.5f, 3.5f, U, U, U, U}},
    // The end of the file in the middle of a read: the items read so far
    // keep their values.
    {"(2I3/(F8.2))", "  1  2\n    1.50\n", 3, "-1", 1, {1.5f, U, U, U, U, U, U}},
    // The first record exists; the slash needs a second one.
    {"(2I3/F6.2)", "  5  6\n", 1, "-1", 5, {U, U, U, U, U, U, U}},
};

TEST(ReadFormatted, RecordSequencesAndTheEndOfTheFile) {
  for (const auto& c : kSequences) {
    SCOPED_TRACE(std::string(c.format) + " | " + std::string(c.file));
    ScratchInput data(c.file, ScratchInput::As::TextFile, "TOWER.MET");
    InputConnection& unit = data.unit;
    PreparedFormat format = prepareFormat(c.format);
    std::string statuses;
    TowerRead last;
    for (int i = 0; i < 5; ++i) {
      TowerRead read = last;  // items keep what the previous read left
      read.status = 0;
      readTower(unit, format, c.MAXC, read);
      ASSERT_EQ(read.code, "");
      statuses += (statuses.empty() ? "" : " ") + std::to_string(read.status);
      last = read;
      if (read.status != 0) break;
    }
    EXPECT_EQ(statuses, c.statuses);
    if (c.statuses == "-1") {
      EXPECT_EQ(last.IDAY, c.IDAY);
      EXPECT_EQ(last.V, c.V);
    }
  }
}

// Reads that end the run: the code, and how far the items were read.
struct ErrorCase {
  std::string_view format;
  std::string_view record;
  int MAXC;
  std::string_view code;  // empty: the read succeeds
  std::int32_t IDAY;
  float lastValue;  // V(MAXC), or V(1) when MAXC is 0
};

const ErrorCase kErrors[] = {
    // Breaks of the notation are reported only when the walk reaches them,
    // after the items before them are read.
    {"(2I3,7F6.2", kRecord, 7, "F6988", 182, 295.2f},
    {"(2I3,7F6.2", kRecord, 5, "", 182, 5.07f},
    {"(2I3,7F6.2,'END')", kRecord, 7, "F6509", 182, 295.2f},
    {"(2I3,7F6.2,'END')", kRecord, 5, "", 182, 5.07f},
    {"(2I3,7F6.2,Q)", kRecord, 7, "F6989", 182, 295.2f},
    {"(2I3,F6.2,Q,F6.2)", kRecord, 2, "F6989", 182, U},
    {"2I3,7F6.2)", kRecord, 7, "F6981", -1, U},
    {"                                                                                ", kRecord, 7,
     "F6981", -1, U},
    {"(I3.4)", kRecord, 0, "F6990", -1, U},
    {"(I3,'day')", kRecord, 0, "F6509", 182, U},
    {"(I3,3Hday)", kRecord, 0, "F6509", 182, U},
    // A field of the wrong kind: 6207 before an integer field is read, 6206
    // after the field of a real item is taken.
    {"(2F3.0,7F6.2)", kRecord, 7, "F6207", -1, U},
    {"(2I3,7I6)", kRecord, 7, "F6206", 182, U},
    {"(2I3,L6)", kRecord, 1, "F6206", 182, U},
    {"(I3,L3)", kRecord, 0, "F6207", 182, U},
    // No field: the format cannot revert.
    {"(2I3,'x')", kRecord, 0, "F6509", 182, U},
    {"(I3,(2X))", kRecord, 0, "F6207", 182, U},
    {"(2I3,(2X))", kRecord, 1, "F6206", 182, U},
    // Text errors of the fields.
    {"(2I3,7F6.2)", "1.5 14\n", 7, "F6101", -1, U},
    {"(2I3,7F6.2)", "182 14 1.2.3\n", 1, "F6103", 182, U},
    {"(2I3,7F6.2)", "182 14  1.5E\n", 1, "F6103", 182, U},
    {"(2I3,7F6.2)", "18214\n", 0, "", 182, U},
};

TEST(ReadFormatted, ErrorsEndTheRunWhereTheyAreReached) {
  for (const auto& c : kErrors) {
    SCOPED_TRACE(std::string(c.format) + " | " + std::string(c.record));
    std::vector<TowerRead> reads = readTowerFile(c.format, c.record, c.MAXC);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].code, c.code);
    EXPECT_EQ(reads[0].IDAY, c.IDAY);
    EXPECT_EQ(reads[0].V[static_cast<std::size_t>(c.MAXC > 0 ? c.MAXC - 1 : 0)], c.lastValue);
  }
}

TEST(ReadFormatted, RevertingToAnIntegerFieldForARealItem) {
  // V(2) is served by I3 of the next record: 6206 once its characters are
  // taken, or the end of the file when there is no next record.
  std::vector<TowerRead> two = readTowerFile("(2I3,F8.2)", "  1  2    1.50\n  3  4\n", 2);
  EXPECT_EQ(two[0].code, "F6206");
  EXPECT_EQ(two[0].V[0], 1.5f);
  std::vector<TowerRead> one = readTowerFile("(2I3,F8.2)", "  1  2    1.50\n", 2);
  EXPECT_EQ(one[0].code, "");
  EXPECT_EQ(one[0].status, -1);
}

TEST(ReadFormatted, EndOfFileWithoutTheEndBranchEndsTheRun) {
  ScratchInput data("", ScratchInput::As::TextFile, "KVBMET.INP");
  InputConnection& unit = data.unit;
  std::array<char, 80> line{};
  const FormattedItem items[] = {std::span<char>(line)};
  try {
    readFormatted(unit, fixedFormatA80(), items, false);
    FAIL() << "no report";
  } catch (const RunReport& report) {
    EXPECT_EQ(report.code, "F6501");
    EXPECT_EQ(report.where, "READ(KVBMET.INP)");
  }
}

// One character or numeric item through an A or Z field.
struct BytesCase {
  std::string_view format;
  std::string_view record;
  std::string_view characters;  // the item's bytes afterwards (its length too)
};

const BytesCase kCharacterItems[] = {
    {"(A)", "abcdef\n", "abc"},
    {"(A0)", "abcdef\n", "abc"},
    {"(A5)", "abcdef\n", "cde"},
    {"(A2)", "abcdef\n", "ab "},
    {"(A5)", "ab\n", "   "},
    {"(A5)", "abcd\n", "cd "},
    {"(A4)", "a, \tb\n", "a, \t"},
    {"(A4)", "ab\r\n", "ab  "},
    {"(2X,A2)", "abcdef\n", "cd"},
    {"(Z)", "414243\n", "ABC"},
    {"(Z4)", "4142\n", std::string_view("\0AB", 3)},
    {"(Z8)", "00616263\n", "abc"},
    {"(Z6)", "4 4243\n", "@BC"},
    {"(Z6)", "41,\n", std::string_view("\0\0A", 3)},
};

TEST(ReadFormatted, CharacterItems) {
  for (const auto& c : kCharacterItems) {
    SCOPED_TRACE(std::string(c.format) + " | " + std::string(c.record));
    ScratchInput data(c.record, ScratchInput::As::TextFile, "TOWER.MET");
    InputConnection& unit = data.unit;
    std::string item(c.characters.size(), '?');
    const FormattedItem items[] = {std::span<char>(item)};
    EXPECT_EQ(readFormatted(unit, prepareFormat(c.format), items, true), 0);
    EXPECT_EQ(item, c.characters);
  }
}

struct NumberBytesCase {
  std::string_view format;
  std::string_view record;
  std::uint32_t bits;
};

constexpr NumberBytesCase kNumericItems[] = {
    // A: the characters are the item's bytes, least significant first.
    {"(A4)", "ABCD\n", 0x44434241u},
    {"(A)", "ABCD\n", 0x44434241u},
    {"(A6)", "xyABCD\n", 0x44434241u},
    {"(A2)", "AB\n", 0x20204241u},
    {"(Z)", "FFFFFFFF\n", 0xFFFFFFFFu},
    {"(Z4)", "7fff\n", 0x00007FFFu},
    {"(Z)", "ff\n", 0x000000FFu},
    {"(Z10)", "123456789A\n", 0x3456789Au},
    {"(Z8)", "3F800000\n", 0x3F800000u},
    {"(Z8)", "  1 2   \n", 0x00102000u},
};

TEST(ReadFormatted, NumericItemsThroughAAndZ) {
  for (const auto& c : kNumericItems) {
    SCOPED_TRACE(std::string(c.format) + " | " + std::string(c.record));
    ScratchInput data(std::string(c.record) + std::string(c.record), ScratchInput::As::TextFile,
                      "TOWER.MET");
    InputConnection& unit = data.unit;
    PreparedFormat format = prepareFormat(c.format);
    std::int32_t integer = 0;
    float real = 0;
    const FormattedItem integerItem[] = {&integer};
    const FormattedItem realItem[] = {&real};
    EXPECT_EQ(readFormatted(unit, format, integerItem, true), 0);
    EXPECT_EQ(readFormatted(unit, format, realItem, true), 0);
    EXPECT_EQ(static_cast<std::uint32_t>(integer), c.bits);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(real), c.bits);
  }
}

TEST(ReadFormatted, ItemKindErrors) {
  struct Case {
    std::string_view format;
    std::string_view record;
    std::string_view code;
  };
  constexpr Case kCases[] = {
      {"(I3)", "abc\n", "F6205"},
      {"(F6.2)", "abc\n", "F6205"},
      {"(Z6)", "41G243\n", "F6510"},
      {"(Z6)", "-1\n", "F6510"},
      {"(Z4)", "4.43\n", "F6510"},
      // Only the last digits of a long field count.
      {"(Z8)", "G1414243\n", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.format);
    ScratchInput data(c.record, ScratchInput::As::TextFile, "TOWER.MET");
    InputConnection& unit = data.unit;
    std::string item(3, '?');
    const FormattedItem items[] = {std::span<char>(item)};
    std::string code;
    try {
      readFormatted(unit, prepareFormat(c.format), items, true);
    } catch (const RunReport& report) {
      code = report.code;
    }
    EXPECT_EQ(code, c.code);
  }
}

TEST(ReadFormatted, FixedFormatA80) {
  struct Case {
    std::string line;
    std::string expected;
  };
  const std::string hundred = std::string(50, 'x') + std::string(50, 'y');
  const Case kCases[] = {
      {"(2I3,7F6.2)\n", "(2I3,7F6.2)" + std::string(69, ' ')},
      {hundred + "\n", hundred.substr(0, 80)},
      {"(2I3,\t7F6.2)\r\n", "(2I3,\t7F6.2)" + std::string(68, ' ')},
      {"\n", std::string(80, ' ')},
  };
  for (const auto& c : kCases) {
    ScratchInput data(c.line + "next\n", ScratchInput::As::TextFile, "KVBMET.INP");
    InputConnection& unit = data.unit;
    std::array<char, 80> line{};
    const FormattedItem items[] = {std::span<char>(line)};
    EXPECT_EQ(readFormatted(unit, fixedFormatA80(), items, false), 0);
    EXPECT_EQ(std::string(line.data(), 80), c.expected);
    // The rest of a longer line is skipped: the next read starts on the next line.
    EXPECT_EQ(readFormatted(unit, fixedFormatA80(), items, false), 0);
    EXPECT_EQ(std::string(line.data(), 4), "next");
  }
}

TEST(ReadFormatted, WideFieldsWithManySignificantCharacters) {
  // 300 zeros before the digits: more than any fixed field buffer would hold.
  std::string zeros(300, '0');
  std::string record = "  7" + zeros + "42\n";
  std::vector<TowerRead> reads = readTowerFile("(I3,I302)", record, 0);
  EXPECT_EQ(reads[0].code, "");
  EXPECT_EQ(reads[0].IHOUR, 42);
  // Widths and positions beyond 16 bits work as written.
  std::string wide = std::string(39999, ' ') + "7" + std::string(9999, ' ') + "8\n";
  reads = readTowerFile("(I40000,T50000,I1)", wide, 0);
  EXPECT_EQ(reads[0].code, "");
  EXPECT_EQ(reads[0].IDAY, 7);
  EXPECT_EQ(reads[0].IHOUR, 8);
  // A real text of more than 100 characters is an invalid real.
  reads = readTowerFile("(2I1,F302.0)", "12" + zeros + "42\n", 1);
  EXPECT_EQ(reads[0].code, "F6103");
}

}  // namespace

namespace {

// Groups of nothing but moves: their passes are carried out at once, and
// must put the next field exactly where walking every pass would.
std::string unrolled(std::string_view body, int passes) {
  std::string text;
  for (int i = 0; i < passes; ++i) text += std::string(body) + ",";
  return text;
}

// A random run of moves (nX, TRn, TLn, Tn) and colons, with groups of them nested up
// to two deep, as a format text and as the same moves written out pass by
// pass.
struct Moves {
  std::string grouped;
  std::string flat;
};

Moves randomMoves(std::uint64_t (&next)(std::uint64_t), int depth) {
  Moves moves;
  for (std::uint64_t k = 0, count = 1 + next(3); k < count; ++k) {
    std::string one;
    Moves inner;
    switch (next(depth > 0 ? 6 : 5)) {
      case 0: one = std::to_string(1 + next(3)) + "X"; break;
      case 4: one = ":"; break;
      case 1: one = "TR" + std::to_string(1 + next(3)); break;
      case 2: one = "TL" + std::to_string(1 + next(3)); break;
      case 3: one = "T" + std::to_string(1 + next(9)); break;
      default: {
        inner = randomMoves(next, depth - 1);
        const int passes = 16 + static_cast<int>(next(8));
        inner.grouped = std::to_string(passes) + "(" + inner.grouped + ")";
        inner.flat = unrolled(inner.flat, passes);
        inner.flat.pop_back();
        break;
      }
    }
    if (!one.empty()) inner = {one, one};
    const char* comma = k > 0 ? "," : "";
    moves.grouped += comma + inner.grouped;
    moves.flat += comma + inner.flat;
  }
  return moves;
}

std::uint64_t nextRandom(std::uint64_t bound) {
  static std::uint64_t state = 0x2545F4914F6CDD1Du;
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state % bound;
}

TEST(ReadFormatted, GroupsOfMovesActAsTheirPassesWalkedOneByOne) {
  const std::string record = "123456789012345678901234567890\n";
  for (int trial = 0; trial < 300; ++trial) {
    Moves body = randomMoves(nextRandom, 2);
    const int passes = 16 + static_cast<int>(nextRandom(20));
    const std::string grouped = "(I2," + std::to_string(passes) + "(" + body.grouped + "),I2)";
    const std::string flat = "(I2," + unrolled(body.flat, passes) + "I2)";
    SCOPED_TRACE(grouped);
    auto a = readTowerFile(grouped, record, 0);
    auto b = readTowerFile(flat, record, 0);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(a[0].IHOUR, b[0].IHOUR);
    EXPECT_EQ(a[0].code, b[0].code);
  }
}

struct ManyPassesCase {
  const char* format;
  std::int32_t IHOUR;
};

// Each would take minutes or years walked pass by pass.
constexpr ManyPassesCase kManyPassesCases[] = {
    {"(I2,2147483647(2147483647(TR1,TL1)),I2)", 34},
    {"(I2,2147483647(TL1),I2)", 12},
    {"(I2,2147483647(2X,TL3),I2)", 12},
    {"(I2,1000000000(TR2,TL1),I2)", 0},
    {"(I2,2147483647(T7,1X),I2)", 89},
    {"(I2,2147483647(2147483647(2147483647X)),TL2147483647,TL2147483647,I2)", 0},
    {"(I2,I2,2147483647(2147483647(1X)))", 34},
    {"(I2,2147483647(2147483647(:)),I2)", 34},
    {"(I2,2147483647(2147483647(:,TR1)),T3,I2)", 34},
    {"(I2,15(15(15(15(15(15(15(15(15(15(15(15(15(15(15(1X))))))))))))))),I2)", 0},
};

TEST(ReadFormatted, GroupsOfMovesWithManyPasses) {
  for (const auto& c : kManyPassesCases) {
    SCOPED_TRACE(c.format);
    auto reads = readTowerFile(c.format, "123456789012\n", 0);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].status, 0);
    EXPECT_EQ(reads[0].IHOUR, c.IHOUR);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Planned reads. A read that follows a plan must be the walked read in every
// respect (compared-reads.h).

// Formats and records that only a plan's edges meet; the tables above give
// the rest.
struct PlanCase {
  std::string_view format;
  std::string_view file;
};

const PlanCase kPlanCases[] = {
    {"(2I3,7F8.2)", "182 14  300.00    3.00  299.00  123.00    4.00  298.50  301.00\r\n"
                    "182 15  301.00    3.50  299.50  -12.25    4.50  298.75  302.00\r\n"},
    {"(2I5,7F10.0)", "182,14,293.15,3.42,291.87,12.34,5.07,290.55,295.2\r\n1,2,3,4\r\n"},
    {"(2I5,7E16.8)", "  182   14  0.29315000E+03  0.34200000E+01 -0.29187000E+03\n"},
    // Fields the items do not need, and what stands after them: the walk
    // stops at the next field, so a break behind it is never met.
    {"(2I3,F6.2,F6.2,Q)", "182 14  1.50  2.50\n  1  2\n"},
    {"(2I3,2F6.2,Q)", "182 14  1.50  2.50\n  1  2\n"},
    {"(2I3,F6.2:Q)", "182 14  1.50\n"},
    {"(2I3,F6.2,2X,TL1)", "182 14  1.50\n  3  4  2.50\n"},
    // Modes and moves before and between the fields.
    {"(SP,2I3,$,\\,BN,1PF6.2,-1P,F6.2,S,F6.0)", "182 14  1.50  2.50  3.50\n"},
    {"(TR3,TL6,I3,X,I2,T20,F6.2,TL12,F3.1,T0,F6.2)", "1234567890123456789012345678\n"},
    {"(I3,T1,I3,F3.0,TL2,F3.0,F3.0)", "12,34,56\n"},
    // Text errors, a record cut short, an empty file.
    {"(2I3,7F8.2)", "182 14  1.2.3\n"},
    {"(2I3,7F8.2)", "1x2 14\n"},
    {"(2I3,7F8.2)", "182 14  1e99\n"},
    {"(2I3,7F8.2)", "182"},
    {"(2I3,7F8.2)", ""},
    {"(2I3,7F8.2)", "\r\n\n"},
    {"(2I1,7F1.0)", "123456789\n987654321\n"},
    // Records that hold every field of the plan whole: exactly, with a
    // character to spare, one short, with a comma just after the fields or
    // in one of them, a CR among them; fields the word conversion hands on
    // (a plus, a tab, an exponent, blanks inside) and one that breaks.
    {"(2I3,7F8.2)", "182 14  300.00    3.00  299.00  123.00    4.00  298.50  301.00\n"
                    "182 14  300.00    3.00  299.00  123.00    4.00  298.50  301.009\n"
                    "182 14  300.00    3.00  299.00  123.00    4.00  298.50  301.0\n"},
    {"(2I3,7F8.2)", "182 14  300.00    3.00  299.00  123.00    4.00  298.50  301.00,7\n"
                    "182 14  300.00    3.00  299.00  12,.00    4.00  298.50  301.00\n"},
    {"(2I3,7F8.2)", "182 14  300.00    3.00  299.00  123.00\r   4.00  298.50  301.00\r\n"},
    {"(2I3,7F8.2)", "+82 -4  +300.0\t   3.00  2.99E2  1 3.00   -4.00 -298.50    -0.0\n"
                    "182 14  300.00    3.00  299.00  123.00    4.00  1.2.30  301.00\n"},
    {"(2I3,7F8.2)", "182 14  1.00E9    3.00  299.00  123.00    4.00  298.50  1e99999\n"},
    {"(2I3,2P,3F8.2,-3P,4F8.0)",
     "182 14  300.00    3.00  299.00  123.00    4.00    1234  301.00\n"},
    {"(2I5,7F10.3)", "  182   14   300.000     3.000 -299.000   123.000     4.000   298.500"
                     "   301.000\n"},
    {"(I2,I12,7F4.0)", "1-2147483647 1.2-3.4 5.6 7.8 9.0 1.2 3.4\n 1 2147483648 1.2\n"},
};

TEST(ReadFormatted, PlannedReadsEqualWalkedReads) {
  int plannedCases = 0;
  auto compareAll = [&](std::string_view format, std::string_view file) {
    for (int MAXC = 0; MAXC <= 7; ++MAXC)
      plannedCases += expectPlannedEqualsWalked(format, file, MAXC) ? 1 : 0;
  };
  for (const auto& c : kValues) compareAll(c.format, c.record);
  for (const auto& c : kPositions) compareAll(c.format, c.record);
  for (const auto& c : kSequences) compareAll(c.format, c.file);
  for (const auto& c : kErrors) compareAll(c.format, c.record);
  for (const auto& c : kPlanCases) compareAll(c.format, c.file);
  // The comparison means something only if plans were made.
  EXPECT_GT(plannedCases, 100);
}

// Which reads follow a plan: plain fields of the items' kinds, moves and
// the modes that leave a field's characters alone, as far as the items
// reach; everything else is walked.
struct PlanChoice {
  std::string_view format;
  int MAXC;
  bool planned;
};

constexpr PlanChoice kPlanChoices[] = {
    {"(2I3,7F8.2)", 7, true},
    {"(2I3,7F8.2)", 0, true},
    {"(2I5,7E16.8)", 7, true},
    {"(2I3,7D8.2,8G9.2)", 7, true},
    {"(T4,I3,T1,I3,T7,7F6.2)", 7, true},
    {"(2I3,7F6.2,'END')", 5, true},  // the literal lies beyond the fields read
    {"(2I3,7F6.2,'END')", 7, false},
    {"(2I3,7F6.2", 7, false},
    {"(2I3,7F6.2", 6, true},
    {"(2I3,7F6.2,:'END')", 7, true},
    {"(2I3,7F6.2,/)", 7, false},
    {"(2I3,F6.2)", 2, false},          // reverts
    {"(2I3,(F6.2))", 1, false},        // groups are walked
    {"(BZ,2I3,7F6.2)", 7, false},      // zero blanks take the full rules
    {"(2I3,7F6.2,BZ)", 7, false},
    {"(2I3,7I6)", 1, false},           // a field of the wrong kind reports
    {"(2F3.0,7F6.2)", 0, false},
    {"(2I3,A4,F6.2)", 1, false},
    {"(2Z3,F6.2)", 1, false},
    {"2I3,7F6.2)", 7, false},
};

TEST(ReadFormatted, WhichReadsArePlanned) {
  for (const auto& c : kPlanChoices) {
    SCOPED_TRACE(std::string(c.format) + " MAXC " + std::to_string(c.MAXC));
    std::int32_t IDAY, IHOUR;
    std::array<float, 7> V;
    std::vector<FormattedItem> items{&IDAY, &IHOUR};
    for (int p = 0; p < c.MAXC; ++p) items.push_back(&V[static_cast<std::size_t>(p)]);
    ReadPlan plan;
    EXPECT_EQ(planRead(prepareFormat(c.format), items, plan), c.planned);
  }
}

// A report that ends a read leaves the record it stood in with the
// buffers, for whoever shows it, also when the record was read where it
// lay in the unit's buffer; a read that ends normally keeps none.
TEST(ReadFormatted, ReportKeepsTheRecord) {
  struct KeptCase {
    std::string_view format;
    std::string_view file;  // after a first record that fills the buffer
    std::string_view kept;
  };
  const KeptCase cases[] = {
      {"(2I3,7F8.2)", "182 14  300.00    3.x0\r\n", "182 14  300.00    3.x0"},
      {"(2I3,7F8.2)", "182 14  300.00    3.00  299.00  123.00    4.00  298.50  301.00\r\n", ""},
      {"(2I3,F8.2,'X')", "182 14  300.00xx\n", "182 14  300.00xx"},  // walked
      {"(2I3,2(F8.2))", "182 14  300.00\n  1e99\n", "  1e99"},      // the second record
  };
  for (const auto& c : cases) {
    for (bool planned : {false, true}) {
      SCOPED_TRACE(std::string(c.format) + (planned ? " planned" : " walked"));
      ScratchInput data("first\n" + std::string(c.file), ScratchInput::As::TextFile, "TOWER.MET");
      ASSERT_EQ(skipRecord(data.unit), '\n');
      const PreparedFormat prepared = prepareFormat(c.format);
      std::int32_t IDAY = 0, IHOUR = 0;
      std::array<float, 7> V{};
      std::vector<FormattedItem> items{&IDAY, &IHOUR};
      for (std::size_t p = 0; p < 7; ++p) items.push_back(&V[p]);
      ReadPlan plan;
      if (planned && !planRead(prepared, items, plan)) continue;
      FormattedReadBuffers buffers;
      try {
        planned ? readFormatted(data.unit, prepared, plan, items, true, buffers)
                : readFormatted(data.unit, prepared, items, true, buffers);
      } catch (const RunReport&) {
      }
      EXPECT_EQ(buffers.record, c.kept);
    }
  }
}
