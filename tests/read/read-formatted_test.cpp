// Reading tower-like records through run-time formats: numeric fields,
// positioning, reversion, A and Z fields, the errors and the end of the file.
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

namespace {

constexpr float kUntouched = -99.0f;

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
// respect: values, reports, the place a report names, the records counted
// and the bytes left for the next read.

struct ComparedRead {
  int status{0};
  std::string code;
  std::string message;
  std::array<std::uint32_t, 9> bits{};
  ReadPlace place;
  std::int64_t records{0};
};

// Reads the file record by record (at most `reads` reads), all through one
// prepared format and one set of buffers, planned or walked; the bytes left
// in the file come last.
std::vector<ComparedRead> readCompared(std::string_view format, std::string_view file, int MAXC,
                                       bool planned, std::string& rest, int reads = 5) {
  ScratchInput data(file, ScratchInput::As::TextFile, "TOWER.MET");
  InputConnection& unit = data.unit;
  const PreparedFormat prepared = prepareFormat(format);
  FormattedReadBuffers buffers;
  std::vector<ComparedRead> compared;
  std::int32_t IDAY = -1, IHOUR = -1;
  std::array<float, 7> V;
  V.fill(kUntouched);
  std::vector<FormattedItem> items{&IDAY, &IHOUR};
  for (int p = 0; p < MAXC; ++p) items.push_back(&V[static_cast<std::size_t>(p)]);
  ReadPlan plan;
  if (planned && !planRead(prepared, items, plan)) return compared;
  for (int r = 0; r < reads; ++r) {
    ComparedRead& read = compared.emplace_back();
    try {
      read.status = planned ? readFormatted(unit, prepared, plan, items, true, buffers)
                            : readFormatted(unit, prepared, items, true, buffers);
    } catch (const RunReport& report) {
      read.code = report.code;
      read.message = report.where + " " + report.message;
    }
    read.bits[0] = static_cast<std::uint32_t>(IDAY);
    read.bits[1] = static_cast<std::uint32_t>(IHOUR);
    for (std::size_t p = 0; p < 7; ++p) read.bits[2 + p] = std::bit_cast<std::uint32_t>(V[p]);
    read.place = buffers.place;
    read.records = unit.records;
    if (read.status != 0 || !read.code.empty()) break;
  }
  rest.clear();
  for (int c; (c = nextByte(unit)) != kEndOfFile;) rest += static_cast<char>(c);
  return compared;
}

// Returns whether the format was planned for MAXC values.
bool expectPlannedEqualsWalked(std::string_view format, std::string_view file, int MAXC,
                               int reads = 5) {
  SCOPED_TRACE(std::string(format) + " | MAXC " + std::to_string(MAXC) + " | " +
               std::string(file.substr(0, 400)));
  std::string walkedRest, plannedRest;
  const std::vector<ComparedRead> walked =
      readCompared(format, file, MAXC, false, walkedRest, reads);
  const std::vector<ComparedRead> planned =
      readCompared(format, file, MAXC, true, plannedRest, reads);
  if (planned.empty()) return false;
  EXPECT_EQ(planned.size(), walked.size());
  for (std::size_t r = 0; r < planned.size() && r < walked.size(); ++r) {
    SCOPED_TRACE("read " + std::to_string(r + 1));
    EXPECT_EQ(planned[r].status, walked[r].status);
    EXPECT_EQ(planned[r].code, walked[r].code);
    EXPECT_EQ(planned[r].message, walked[r].message);
    EXPECT_EQ(planned[r].bits, walked[r].bits);
    EXPECT_EQ(planned[r].place.item, walked[r].place.item);
    EXPECT_EQ(planned[r].place.inRecord, walked[r].place.inRecord);
    EXPECT_EQ(planned[r].place.firstColumn, walked[r].place.firstColumn);
    EXPECT_EQ(planned[r].place.lastColumn, walked[r].place.lastColumn);
    EXPECT_EQ(planned[r].records, walked[r].records);
  }
  EXPECT_EQ(plannedRest, walkedRest);
  return true;
}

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

// ---------------------------------------------------------------------------
// Records read at once. readRecordAtOnce takes a record only where the
// planned read gives it the same values, place, records counted and bytes
// left; any other record it leaves untouched to the planned read.

struct AtOnceReads {
  std::vector<ComparedRead> reads;
  std::string taken;  // per record: 'y' taken at once, 'n' left to the planned read
  std::string rest;
};

// Which shortcut a read tries first: none (the planned read alone, its
// words dropped), readRecordAtOnce or readCommaRecordAtOnce.
enum class Shortcut { None, Columns, Commas };

// Reads up to `reads` records of the file, after a first record that fills
// the unit's buffer, through one plan: each first through the shortcut,
// which must leave the unit, the buffers and the items as they were when
// it declines; then through the planned read, which then tries no comma
// shortcut of its own.
AtOnceReads readAtOnce(std::string_view format, std::string_view file, int MAXC,
                       Shortcut shortcut, int reads = 5) {
  ScratchInput data("first\n" + std::string(file), ScratchInput::As::TextFile, "TOWER.MET");
  InputConnection& unit = data.unit;
  EXPECT_EQ(skipRecord(unit), '\n');
  const PreparedFormat prepared = prepareFormat(format);
  FormattedReadBuffers buffers;
  std::int32_t IDAY = -1, IHOUR = -1;
  std::array<float, 7> V;
  V.fill(kUntouched);
  std::vector<FormattedItem> items{&IDAY, &IHOUR};
  for (int p = 0; p < MAXC; ++p) items.push_back(&V[static_cast<std::size_t>(p)]);
  ReadPlan plan;
  AtOnceReads out;
  if (!planRead(prepared, items, plan)) {
    ADD_FAILURE() << "not planned";
    return out;
  }
  ReadPlan planned = plan;
  planned.cutAtOnce = false;
  if (shortcut == Shortcut::None) planned.words.clear();
  const auto atOnce = [&] {
    switch (shortcut) {
      case Shortcut::Columns: return readRecordAtOnce(unit, plan, items, buffers);
      case Shortcut::Commas: return readCommaRecordAtOnce(unit, plan, items, buffers);
      case Shortcut::None: break;
    }
    return false;
  };
  for (int r = 0; r < reads; ++r) {
    ComparedRead& read = out.reads.emplace_back();
    try {
      const std::size_t position = unit.position;
      const std::int64_t records = unit.records;
      const std::int32_t day = IDAY;
      const std::array<float, 7> values = V;
      const ReadPlace place = buffers.place;
      if (atOnce()) {
        out.taken += 'y';
      } else {
        out.taken += 'n';
        EXPECT_EQ(unit.position, position);
        EXPECT_EQ(unit.records, records);
        EXPECT_EQ(IDAY, day);
        using Bits = std::array<std::uint32_t, 7>;
        EXPECT_EQ(std::bit_cast<Bits>(V), std::bit_cast<Bits>(values));
        EXPECT_EQ(buffers.place.firstColumn, place.firstColumn);
        EXPECT_EQ(buffers.place.lastColumn, place.lastColumn);
        read.status = readFormatted(unit, prepared, planned, items, true, buffers);
      }
    } catch (const RunReport& report) {
      read.code = report.code;
      read.message = report.where + " " + report.message;
    }
    read.bits[0] = static_cast<std::uint32_t>(IDAY);
    read.bits[1] = static_cast<std::uint32_t>(IHOUR);
    for (std::size_t p = 0; p < 7; ++p) read.bits[2 + p] = std::bit_cast<std::uint32_t>(V[p]);
    read.place = buffers.place;
    read.records = unit.records;
    if (read.status != 0) out.taken.pop_back();  // the end of the file, not a record
    if (read.status != 0 || !read.code.empty()) break;
  }
  for (int c; (c = nextByte(unit)) != kEndOfFile;) out.rest += static_cast<char>(c);
  return out;
}

void expectAtOnceIsPlanned(std::string_view format, std::string_view file, int MAXC,
                           std::string_view taken, int reads = 5,
                           Shortcut shortcut = Shortcut::Columns) {
  const AtOnceReads once = readAtOnce(format, file, MAXC, shortcut, reads);
  const AtOnceReads full = readAtOnce(format, file, MAXC, Shortcut::None, reads);
  EXPECT_EQ(once.taken, taken);
  ASSERT_EQ(once.reads.size(), full.reads.size());
  for (std::size_t r = 0; r < once.reads.size(); ++r) {
    SCOPED_TRACE("read " + std::to_string(r + 1));
    EXPECT_EQ(once.reads[r].status, full.reads[r].status);
    EXPECT_EQ(once.reads[r].code, full.reads[r].code);
    EXPECT_EQ(once.reads[r].message, full.reads[r].message);
    EXPECT_EQ(once.reads[r].bits, full.reads[r].bits);
    EXPECT_EQ(once.reads[r].place.item, full.reads[r].place.item);
    EXPECT_EQ(once.reads[r].place.inRecord, full.reads[r].place.inRecord);
    EXPECT_EQ(once.reads[r].place.firstColumn, full.reads[r].place.firstColumn);
    EXPECT_EQ(once.reads[r].place.lastColumn, full.reads[r].place.lastColumn);
    EXPECT_EQ(once.reads[r].records, full.reads[r].records);
  }
  EXPECT_EQ(once.rest, full.rest);
}

struct AtOnceCase {
  std::string_view format;
  int MAXC;
  std::string_view file;
  std::string_view taken;  // which reads are taken at once
};

const AtOnceCase kAtOnceCases[] = {
    // The usual records, and the signs, points and blanks a plain field may
    // hold: an integer of blanks or of a minus alone is 0.
    {"(2I3,7F8.2)", 7,
     "182 14  300.00    3.00  299.00  123.00    4.00  298.50  301.00\r\n"
     "  1 -1 -300.00     -.5     0.0  -123.0      4.    1234-1234567 0.00001\n"
     "     -  00.000      -0       5      .5      5.    -0.512.34567\n",
     "yyy"},
    // What the word conversion hands on: a field without digits, two
    // points, a minus after a digit or before a blank, a plus, a tab, an
    // exponent, a blank inside.
    {"(2I3,7F8.2)", 7, "182 14       .    3.00  299.00  123.00    4.00  298.50  301.00\n", "n"},
    {"(2I3,7F8.2)", 7, "182 14  1.2.30    3.00  299.00  123.00    4.00  298.50  301.00\n", "n"},
    {"(2I3,7F8.2)", 7, "182 14  3-0.00    3.00  299.00  123.00    4.00  298.50  301.00\n", "n"},
    {"(2I3,7F8.2)", 7, "182 14  - 0.00    3.00  299.00  123.00    4.00  298.50  301.00\n", "n"},
    {"(2I3,7F8.2)", 7, "182 14  --3.00    3.00  299.00  123.00    4.00  298.50  301.00\n", "n"},
    {"(2I3,7F8.2)", 7, "182 --  300.00    3.00  299.00  123.00    4.00  298.50  301.00\n", "n"},
    {"(2I3,7F8.2)", 7, "182 14  +300.0    3.00  299.00  123.00    4.00  298.50  301.00\n", "n"},
    {"(2I3,7F8.2)", 7, "182 14\t300.00    3.00  299.00  123.00    4.00  298.50  301.00\n", "n"},
    {"(2I3,7F8.2)", 7, "182 14  300.00    3.00  299.00  1.23E2    4.00  298.50  301.00\n", "n"},
    {"(2I3,7F8.2)", 7, "182 14  300.00    3.00  299.00  123.00    4.00  298.50  301 00\n", "n"},
    {"(2I3,7F8.2)", 7, "1 2 14  300.00    3.00  299.00  123.00    4.00  298.50  301.00\n", "n"},
    // The record's end: a comma, CR or LF among the fields, a record one
    // short or exactly as long, text after the fields, a last line without
    // LF, a comma just after the fields.
    {"(2I3,7F8.2)", 7, "182 14  300.00    3.00  299.00  12,.00    4.00  298.50  301.00\n", "n"},
    {"(2I3,7F8.2)", 7, "182 14  300.00    3.00  299.00  123.00\r   4.00  298.50  301.00\n", "n"},
    {"(2I3,7F8.2)", 7, "182 14  300.00    3.00  299.00  123.00    4.00  298.50  301.0\n", "n"},
    {"(2I3,7F8.2)", 7,
     "182 14  300.00    3.00  299.00  123.00    4.00  298.50  301.00\n"
     "182 14  300.00    3.00  299.00  123.00    4.00  298.50  301.00,7 and what follows it\r\n"
     "182 14  300.00    3.00  299.00  123.00    4.00  298.50  301.00",
     "yyn"},
    // Scale factors, implied decimals and a mantissa beyond 2^24.
    {"(2I3,2P,3F8.2,-3P,4F8.0)", 7,
     "182 14  300.00    3.00  299.00  123.00    4.00    1234  301.00\n"
     "182 14  300.00    3.00  299.00  123.00    4.00    1234123456789\n"
     "182 14  300.00    3.00  299.00  123.00    4.00    123416777216\n",
     "yyy"},
    {"(2I3,7F8.3)", 7, "182 14   30000     300  299000  123000    4000  29850016777217\n", "n"},
    {"(2I3,7F8.3)", 7, "182 14   30000     300  299000  123000    4000  29850016777216\n", "y"},
    // One look at all columns must still tell the fields apart: a point
    // that ends a field and one that starts the next, two points up to
    // seven columns apart in one field, a field of a point alone or of
    // blanks and a point, a minus last or alone.
    {"(2I3,7F8.2)", 7,
     "182 14    300..3000000  299.00 -.00001      4.  298.50-1234567\n"
     "182 14  .1234.  -123.4 1234567    4.00      0.       . 299.0\n",
     "yn"},
    {"(2I3,7F8.2)", 7, "182 14  300.00    3.00  299.00.123456.    4.00  298.50  301.00\n", "n"},
    {"(2I3,7F8.2)", 7, "182 14  300.00    3.00  299.00  123.00  4.00 .  298.50  301.00\n", "n"},
    {"(2I3,7F8.2)", 7, "182 14  300.00    3.00  299.00  123.00    4.00  298.50  301.0-\n", "n"},
    {"(2I3,7F8.2)", 7, "182 14  300.00    3.00  299.00  123.00    4.00       -  301.00\n", "n"},
    {"(2I3,7F8.2)", 7, "182  .  300.00    3.00  299.00  123.00    4.00  298.50  301.00\n", "n"},
    {"(2I4,7F1.0)", 7, "   1   2123456.\n  -1  -21234567\n   1   2.234567\n", "nyn"},
    // Points whose decimals with kP pass one float division, or make a
    // product of it, and fields whose d does: the words take them.
    {"(2I3,3P,7F8.2)", 7,
     "182 14  300.00    3.00  299.00  123.00    4.00  298.50  301.00\n"
     "182 14 .1234567   3.00  299.00  123.00    4.00  298.50  301.00\n"
     "182 14 1.234567   3.00  299.00  123.00    4.00  298.50  301.00\n",
     "ynn"},
    {"(2I3,-2P,7F8.2)", 7, "182 14   300.0    3.00     299  12.345      4.    -4.5 -301.00\n", "y"},
    {"(2I3,7F8.9)", 7,
     "182 14  300.00    3.00  299.00  123.00    4.00  298.50  301.00\n"
     "182 14  300.00    3.00  299.00  123.00    4.00  298.50     301\n",
     "yn"},
    // Real fields of eight that start with a digit: eight digits, or seven
    // and a point.
    {"(2I3,7F8.2)", 7,
     "182 14123456.7    3.00  299.00  123.00    4.00  298.50  301.00\n"
     "182 141677721.16777216    4.00  298.50  301.00  301.00  301.00\n"
     "182 14  300.00    3.00  299.00  123.00    4.00  298.5016777217\n",
     "yyn"},
    // Fields of one character, loaded with those after them, and of eight.
    {"(I1,I2,7F3.1)", 7, "1142.34.5-.67.8 9. .1  0\n9-9-1.-2.-3.-4.-5.-6.-7.\n", "yy"},
    {"(2I8)", 0, "12345678-1234567\n       0       -\n", "yy"},
    // Fewer columns than a word, and fields of more than eight characters:
    // the planned read takes every record.
    {"(2I3)", 0, "182 14\n", "n"},
    {"(2I4)", 0, " 182  14\n", "y"},
    {"(2I5,7F10.0)", 7, "  182   14    300.00      3.00    299.00    123.00      4.00    298.50"
                        "    301.00\n", "n"},
    {"(2I3,7E8.1)", 7, "182 14   300.0     3.0   299.0   123.0     4.0   298.5   301.0\n"
                       "182 14  3.00E2     3.0   299.0   123.0     4.0   298.5   301.0\n", "yn"},
    // The end of the file before a record.
    {"(2I3,7F8.2)", 7, "", ""},
};

TEST(ReadFormatted, RecordsReadAtOnceAreThePlannedRead) {
  for (const auto& c : kAtOnceCases) {
    SCOPED_TRACE(std::string(c.format) + " | " + std::string(c.file));
    expectAtOnceIsPlanned(c.format, c.file, c.MAXC, c.taken);
    // And the planned read that takes them is the walked read.
    expectPlannedEqualsWalked(c.format, c.file, c.MAXC);
  }
}

// Records wherever they fall in the blocks: near a block's end each field's
// word is found by itself, and a record that runs into the next block is
// left to the planned read.
TEST(ReadFormatted, RecordsReadAtOnceAcrossBlocks) {
  std::string file;
  std::string taken;
  for (int i = 0; i < 60; ++i) {
    char line[80];
    std::snprintf(line, sizeof line, "%3d%3d%8.2f%8.2f%8.2f%8.1f%8.2f%8.2f%8.3f%s\n", i % 365,
                  i % 24, 280.0 + i * 0.37, -0.5 * i, 299.0, -1.5 * i, 0.01 * i, 298.5, 1.0 / (i + 1),
                  i % 7 == 3 ? "\r" : "");
    file += line;
  }
  const AtOnceReads once = readAtOnce("(2I3,7F8.2)", file, 7, Shortcut::Columns, 60);
  EXPECT_NE(once.taken.find('y'), std::string::npos);
  EXPECT_NE(once.taken.find('n'), std::string::npos);  // across a block's end
  expectAtOnceIsPlanned("(2I3,7F8.2)", file, 7, once.taken, 60);
  // The records across a block's end, read at once once the cursor holds
  // them, against the walk.
  expectPlannedEqualsWalked("(2I3,7F8.2)", file, 7, 61);
}

// Every width of field with its point at every place or none, a minus or
// none, and its digits: at once, planned and walked alike, the integers
// with and without a minus and the fields at the record's start
// included. The records of a file shift against the block ends, so that
// they also start near a block's end and run across it.
std::string plainField(std::mt19937& random, int width, int point, bool minus, bool integer) {
  // The digits run from first to the end, around the point; a real field
  // keeps one digit at least.
  const int last = integer ? width : point == width - 1 ? point - 1 : point >= 0 ? point : width - 1;
  if (minus && last < 1) minus = false;
  const int first = std::uniform_int_distribution<int>(minus ? 1 : 0, std::max(last, 0))(random);
  std::string field(static_cast<std::size_t>(width), ' ');
  std::uniform_int_distribution<int> digit(0, 9);
  for (int k = first; k < width; ++k)
    field[static_cast<std::size_t>(k)] = k == point ? '.' : static_cast<char>('0' + digit(random));
  if (minus) field[static_cast<std::size_t>(first - 1)] = '-';
  return field;
}

TEST(ReadFormatted, RecordsReadAtOnceWhereverPointsAndSignsStand) {
  std::mt19937 random(62);
  for (int width = 1; width <= 8; ++width) {
    for (const char* scale : {"", "1P,", "-1P,"}) {
      const std::string w = std::to_string(width);
      const std::string format =
          "(" + std::string(scale) + "2I" + w + ",7F" + w + "." + std::to_string(width / 3) + ")";
      SCOPED_TRACE(format);
      std::string file;
      int record = 0;
      for (int point = -1; point < width; ++point) {
        for (int round = 0; round < 6; ++round, ++record) {
          std::string line;
          for (int f = 0; f < 9; ++f) {
            const bool minus = (round + f) % 2 == 1;
            line += plainField(random, width, f < 2 ? -1 : point, minus, f < 2);
          }
          // Now and then a field that is not plain.
          if (round == 5) line[static_cast<std::size_t>(record % (9 * width))] = '+';
          // Text after the fields and both line ends move the next record.
          file += line + std::string(static_cast<std::size_t>(record % 5), ' ') +
                  (record % 3 == 0 ? "\r\n" : "\n");
        }
      }
      const int reads = record + 1;
      const AtOnceReads once = readAtOnce(format, file, 7, Shortcut::Columns, reads);
      // Nine columns hold no word for the third field of one.
      EXPECT_EQ(once.taken.find('y') != std::string::npos, width > 1);
      expectAtOnceIsPlanned(format, file, 7, once.taken, reads);
      expectPlannedEqualsWalked(format, file, 7, reads);
    }
  }
}

// Short records start at every column near a block's end: the kinds of
// those whole in the buffer are found for the buffer's last columns.
TEST(ReadFormatted, RecordsReadAtOnceNearTheBlockEnd) {
  const std::pair<std::string_view, int> forms[] = {
      {"(2I3,2F8.2)", 2}, {"(I2,I1,F3.1,F5.0)", 2}, {"(2I4,7F7.3)", 7}};
  for (const auto& [format, MAXC] : forms) {
    SCOPED_TRACE(format);
    std::string file;
    int records = 0;
    for (int i = 0; file.size() < 2600; ++i, ++records) {
      char line[96];
      if (format == "(2I3,2F8.2)") {
        std::snprintf(line, sizeof line, "%3d%3d%8.2f%8.2f%s\n", i % 365, i % 24, 0.37 * i - 20,
                      -1.5 * i, i % 4 == 1 ? "\r" : "");
      } else if (format == "(I2,I1,F3.1,F5.0)") {
        std::snprintf(line, sizeof line, "%2d%1d%3.1f%5d\n", i % 99, i % 10, 0.1 * (i % 99),
                      i * 7 - 300);
      } else {
        std::snprintf(line, sizeof line, "%4d%4d%7.3f%7.2f%7.1f%7.0f%7.3f%7.2f%7.1f\n", i, -i,
                      0.001 * i, -0.01 * i, 0.1 * i, 1.0 * i, -0.5, 12.5, -99.9);
      }
      file += line;
    }
    const AtOnceReads once = readAtOnce(format, file, MAXC, Shortcut::Columns, records + 1);
    // Only the records across the two block ends are left to the planned
    // read.
    EXPECT_LE(std::count(once.taken.begin(), once.taken.end(), 'n'), 2);
    expectAtOnceIsPlanned(format, file, MAXC, once.taken, records + 1);
    expectPlannedEqualsWalked(format, file, MAXC, records + 1);
  }
}

// Records of commas read at once. readCommaRecordAtOnce cuts the fields as
// the planned read does: at a comma, which goes with the field, at the
// field's width, or at the end of the record's data, after which the
// fields are empty; it takes a record only where every field is then a
// plain word.
const AtOnceCase kCommaCases[] = {
    // The usual records, and the signs, points and blanks of plain fields;
    // an integer field of blanks, of a minus alone or of nothing is 0.
    {"(2I5,7F10.0)", 7,
     "1,1,267.47,3.19,267.83,95.26,3.81,268.07,266.79\r\n"
     "-1,-23,-.5,0.,-0,5,.25,-1234567,1.5\n"
     "  182,  14,   300.00, 3.0,  -1.5,  .5,     4,  5.,6\n"
     "   -,,1,2,3,4,5,6,7\r\n",
     "yyyy"},
    // Fields of nothing between commas, where the planned read finds an
    // empty real field.
    {"(2I5,7F10.0)", 7, "1,2,3.5,,4,5,6,7,8\n", "n"},
    {"(2I5,7F10.0)", 7, ",,1,2,3,4,5,6,7\n,-,1,2,3,4,5,6,7\n    -,,1,2,3,4,5,6,7\n", "yyn"},
    // A field that fills its width leaves the comma after it to the next
    // field, which ends there without characters.
    {"(3I2)", 0, "1234,56\n12,3456\n", "yy"},
    {"(2I3,7F8.2)", 7, "182 14  300.00,   3.00,1,2,3,4,5\n", "n"},
    {"(2I3,7F8.2)", 7, "182,14,300.00 3.00,299.00,123.00,4.00,298.50,301.00\n", "n"},
    {"(I2,I3,7F3.1)", 7,
     "1,23,4.56.78.9-.12,3.,6\n"
     "1212,4.56.78.9-.12.34.5 6,\n"
     "1,23,4.5,6.7,8.9,-.1,2.3,4.5,6\n",
     "yyn"},
    // Blanks after a value, a plus, a tab, an exponent, two points, a
    // minus inside: the character by character conversion takes them.
    {"(2I5,7F10.0)", 7, "182 ,14,1,2,3,4,5,6,7\n", "n"},
    {"(2I5,7F10.0)", 7, "182,+14,1,2,3,4,5,6,7\n", "n"},
    {"(2I5,7F10.0)", 7, "182,14,\t1,2,3,4,5,6,7\n", "n"},
    {"(2I5,7F10.0)", 7, "182,14,1,2,3E1,4,5,6,7\n", "n"},
    {"(2I5,7F10.0)", 7, "182,14,1,2,3.1.,4,5,6,7\n", "n"},
    {"(2I5,7F10.0)", 7, "182,14,1,2,3-1,4,5,6,7\n", "n"},
    {"(2I5,7F10.0)", 7, "182,14,1,2,x,4,5,6,7\n", "n"},
    // Fields of more than eight characters after their blanks, of eight,
    // and a real of more digits than a float holds exactly.
    {"(2I10,7F10.0)", 7,
     "   12345678,1,2,3,4,5,6,7,8\n"
     "123456789,1,2,3,4,5,6,7,8\n"
     "1,1,12345.67,2,3,4,5,6,7\n"
     "1,1,1234567.8,2,3,4,5,6,7\n"
     "1,1,16777216,2,3,4,5,6,7\n"
     "1,1,16777217,2,3,4,5,6,7\n",
     "ynynyn"},
    // Scale factors and implied decimals apply as to any field.
    {"(2I5,2P,3F10.2,-1P,4F10.3)", 7, "1,2,300,3.5,-4,12345,.5,-0,7.\n", "y"},
    // The end of the data: a CR that ends it before the fields do, a record
    // cut short, text after the last field, a comma just after it, a last
    // line without LF.
    {"(2I5)", 0, "1\r,2\n7\n,\n\r\n", "yyyn"},
    {"(2I5,7F10.0)", 7, "1,2,3,4,5,6,7,8\r,9\n", "n"},
    {"(2I5,7F10.0)", 7, "1,2,3.5\n", "n"},
    {"(2I5,2F10.0)", 2,
     "1,2,3.5,4.25,junk and more,\r\n"
     "1,2,3.5,4.25,\n"
     "1,2,3.5,      4.25xyz\r\n"
     "1,2,3.5,4.25",
     "yyyn"},
    {"(2I5,2F4.0)", 2, "1,2,3.5,4.25xyz\n1,2,3.50,4.25xyz\n1,2,3.50,4.2,\n", "ynn"},
    // Fields past the first 64 columns, and records of no comma: the
    // planned read takes them.
    {"(2I5,7F10.0)", 7, "1,2,3,4,5,6,                                                7,8,9\n", "n"},
    {"(2I5,7F10.0)", 7, "  182   14    300.00      3.00    299.00    123.00\n", "n"},
    {"(2I5,7F10.0)", 7, "", ""},
};

// Records of commas are cut at once where the kinds of a record's columns
// are found at once (plainword::kKindsAvailable); elsewhere the planned read
// takes every one of them.
std::string commasTaken(std::string_view taken) {
  return plainword::kKindsAvailable ? std::string(taken) : std::string(taken.size(), 'n');
}

TEST(ReadFormatted, RecordsOfCommasReadAtOnceAreThePlannedRead) {
  for (const auto& c : kCommaCases) {
    SCOPED_TRACE(std::string(c.format) + " | " + std::string(c.file));
    expectAtOnceIsPlanned(c.format, c.file, c.MAXC, commasTaken(c.taken), 6, Shortcut::Commas);
    expectPlannedEqualsWalked(c.format, c.file, c.MAXC, 6);
  }
}

// Commas wherever they stand: each field of a record ends at a comma, at
// its width (a comma just after it then ending the next field) or at the
// record's end, its value with blanks before it, a minus and a point at
// every place or none. The records shift against the block ends, so that
// some start near a block's end and some run across it.
std::string commaField(std::mt19937& random, int width, bool integer) {
  const int room = std::min(width, 8);
  std::uniform_int_distribution<int> digits(1, std::max(1, room - 1)), digit(0, 9);
  std::string value;
  for (int d = digits(random); d > 0; --d) value += static_cast<char>('0' + digit(random));
  const auto fits = [&] { return value.size() < static_cast<std::size_t>(room); };
  if (!integer && random() % 2 == 0 && fits())
    value.insert(random() % (value.size() + 1), 1, '.');
  if (random() % 3 == 0 && fits()) value.insert(0, 1, '-');
  while (random() % 3 == 0 && fits()) value.insert(0, 1, ' ');
  return value;
}

TEST(ReadFormatted, RecordsOfCommasReadAtOnceWhereverCommasStand) {
  std::mt19937 random(1024);
  const char* formats[] = {"(2I5,7F10.0)", "(2I3,7F8.2)", "(I1,I4,7F3.1)", "(2I8,-1P,7F12.3)"};
  for (const char* format : formats) {
    SCOPED_TRACE(format);
    std::vector<int> widths;
    for (const Element& e : prepareFormat(format).elements)
      if (isDataField(e.edit))
        for (int r = 0; r < e.repeat; ++r) widths.push_back(e.width);
    std::string file;
    int record = 0;
    for (; file.size() < 3000; ++record) {
      std::string line;
      for (std::size_t f = 0; f < widths.size(); ++f) {
        const auto width = static_cast<std::size_t>(widths[f]);
        std::string field = commaField(random, widths[f], f < 2);
        // Now and then a field at its width, blanks after a value, or an
        // integer field of nothing.
        const unsigned end = random() % 30;
        if (end == 0) field.insert(0, width - field.size(), ' ');
        if (end == 1 && field.size() < width) field += ' ';
        if (end == 2 && f < 2) field.clear();
        line += field;
        if (end != 0 && (field.size() < width || end == 3)) line += ',';
      }
      // Now and then a record cut short, or text after the fields.
      if (record % 11 == 5) line.resize(line.size() / 2);
      if (record % 7 == 3) line += "text, after";
      file += line + (record % 3 == 0 ? "\r\n" : "\n");
    }
    const AtOnceReads once = readAtOnce(format, file, 7, Shortcut::Commas, record + 1);
    // Text in a field may end the reads with a report before the file's
    // end.
    EXPECT_GT(once.taken.size(), 15u);
    if (plainword::kKindsAvailable) {
      EXPECT_GT(std::count(once.taken.begin(), once.taken.end(), 'y'), once.taken.size() / 4);
    }
    EXPECT_NE(once.taken.find('n'), std::string::npos);
    expectAtOnceIsPlanned(format, file, 7, once.taken, record + 1, Shortcut::Commas);
    expectPlannedEqualsWalked(format, file, 7, record + 1);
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
