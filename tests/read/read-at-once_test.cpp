// Records read at once against the planned read: fixed columns and records
// of commas, wherever points, signs and commas stand, near and across the
// ends of the unit's blocks.
#include "read/read-at-once.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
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
    // Fewer columns than a word: the planned read takes every record.
    {"(2I3)", 0, "182 14\n", "n"},
    {"(2I4)", 0, " 182  14\n", "y"},
    // Real fields of nine to sixteen characters, two words each: without
    // an exponent, and the E form with its neighbours (a sign, no leading
    // zero, a D, no point, fewer digits); what the two words hand on (an
    // exponent of another shape, a blank inside, an exponent that
    // overflows, which the planned read reports, a field whose exponent
    // does not end it); a wide field that starts within its own padding,
    // loaded with the bytes after it; and an integer field of nine, which
    // the words never take.
    {"(2I5,7F10.0)", 7, "  182   14    300.00      3.00    299.00    123.00      4.00    298.50"
                        "    301.00\n", "y"},
    {"(2I5,7E16.8)", 7,
     "  182   14  0.30000000E+03  0.30000000E+01  0.29900000E+03  0.12300000E+03"
     "  0.40000000E+01  0.29850000E+03  0.30100000E+03\r\n"
     "    1   -1 -0.30000000E+03 -0.00000000E+00   .29900000E+03 +0.12300000D+03"
     "   400000000E-08  2.98500000E+02   301.00000E-00\n"
     "    1    2  0.30000000E+03  0.30000000E+01  0.29900000E+03  0.12300000E+03"
     "  0.40000000E+01  0.29850000E+03  0.30100000E+3 \n"
     "    1    2  0.30000000E+03  0.3000 000E+01  0.29900000E+03  0.12300000E+03"
     "  0.40000000E+01  0.29850000E+03  0.30100000E+03\n"
     "    1    2  0.30000000E+03  0.30000000E+01  0.29900000E+39  0.12300000E+03"
     "  0.40000000E+01  0.29850000E+03  0.30100000E+03\n",
     "yynnn"},
    {"(2I5,7E16.8)", 7,
     "    1    2  0.30000000E+03  0.30000000E+01  0.29900000E+03  0.12300000E+03"
     "  0.40000000E+01  0.29850000E+03  0.30100000E+03  \n"
     "    1    20.30000000E+03   0.3000000E+01   0.2990000E+03   0.1230000E+03"
     "   0.4000000E+01   0.2985000E+03   0.3010000E+03\n",
     "yn"},
    {"(2I1,7E12.3)", 7,
     "12   0.300E+03   0.300E+01  -0.299E+03   0.123E+03   0.400E+01   0.298E+03   0.301E+03\n",
     "y"},
    {"(I9,I5,7F10.2)", 7, "      182   14    300.00      3.00    299.00    123.00      4.00    298.50"
                          "    301.00\n", "n"},
    {"(2I3,7E8.1)", 7, "182 14   300.0     3.0   299.0   123.0     4.0   298.5   301.0\n"
                       "182 14  3.00E2     3.0   299.0   123.0     4.0   298.5   301.0\n", "yn"},
    // The end of the file before a record.
    {"(2I3,7F8.2)", 7, "", ""},
};

TEST(ReadAtOnce, RecordsReadAtOnceAreThePlannedRead) {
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
TEST(ReadAtOnce, RecordsReadAtOnceAcrossBlocks) {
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

  // Records of E fields, two words a field, across the blocks likewise.
  std::string wide;
  for (int i = 0; i < 40; ++i) {
    char line[160];
    std::snprintf(line, sizeof line, "%5d%5d%16.8E%16.8E%16.8E%16.8E%16.8E%16.8E%16.7E%s\n",
                  i % 365, i % 24, 280.0 + i * 0.37, -0.5 * i, 299.0, -1.5e-7 * i, 0.01 * i,
                  298.5e20, 1.0 / (i + 1), i % 7 == 3 ? "\r" : "");
    wide += line;
  }
  const AtOnceReads wideOnce = readAtOnce("(2I5,7E16.8)", wide, 7, Shortcut::Columns, 40);
  EXPECT_NE(wideOnce.taken.find('y'), std::string::npos);
  EXPECT_NE(wideOnce.taken.find('n'), std::string::npos);
  expectAtOnceIsPlanned("(2I5,7E16.8)", wide, 7, wideOnce.taken, 40);
  expectPlannedEqualsWalked("(2I5,7E16.8)", wide, 7, 41);
}

// Records that start a block: the block is read before the record is taken
// at once, and whatever that read finds (data, a Ctrl-Z/NUL run that turns
// out to be data or is only the file's end, the end itself) the reads give
// what the walk gives. Sixteen records of 64 bytes fill the first block.
TEST(ReadAtOnce, RecordsThatStartABlock) {
  const auto records = [](std::string_view format, int count, int from) {
    std::string out;
    for (int i = from; i < from + count; ++i) {
      char line[80];
      if (format == "fixed") {
        std::snprintf(line, sizeof line, "%3d%3d%8.2f%8.2f%8.2f%8.2f%8.2f%8.2f%8.2f\r\n",
                      i % 365 + 1, i % 24 + 1, 280.0 + i * 0.37, 3.25, 299.0 - i, 95.5,
                      4.0 + 0.01 * i, 298.5, -1.25 * i);
      } else {
        std::snprintf(line, sizeof line, "%d,%d,%.2f,3.25,%.2f,95.5,%.2f,298.5,%.2f", i % 365 + 1,
                      i % 24 + 1, 280.0 + i * 0.37, 299.0 - i, 4.0 + 0.01 * i, -1.25 * i);
        std::string padded(line);
        padded.resize(62, ' ');
        std::snprintf(line, sizeof line, "%s\r\n", padded.c_str());
      }
      out += line;
    }
    return out;
  };
  const std::string padding(1024, '\x1a');
  const std::string mixed = std::string(40, '\0') + std::string(24, '\x1a');
  struct Case {
    const char* what;
    std::string tail;  // after the first block of sixteen records
  };
  for (const char* form : {"fixed", "comma"}) {
    SCOPED_TRACE(form);
    const std::string format = std::string_view(form) == "fixed" ? "(2I3,7F8.2)" : "(2I5,7F10.0)";
    const std::string first = records(form, 16, 0);
    ASSERT_EQ(first.size(), 1024u);
    const Case cases[] = {
        {"more records, one at each block start", records(form, 40, 16)},
        {"nothing more", ""},
        {"a block of Ctrl-Z, then the end", padding},
        {"a block of Ctrl-Z, then records", padding + records(form, 3, 16)},
        {"a block that starts with a run of NUL and Ctrl-Z, then records",
         mixed + records(form, 15, 16) + records(form, 2, 31)},
        {"a run of NUL and Ctrl-Z that ends a block, then records",
         records(form, 15, 16) + mixed + records(form, 2, 31)},
        {"a record without its line end", records(form, 1, 16).substr(0, 62)},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      expectPlannedEqualsWalked(format, first + c.tail, 7, 60);
    }
  }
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

TEST(ReadAtOnce, RecordsReadAtOnceWhereverPointsAndSignsStand) {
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
TEST(ReadAtOnce, RecordsReadAtOnceNearTheBlockEnd) {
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

TEST(ReadAtOnce, RecordsOfCommasReadAtOnceAreThePlannedRead) {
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

TEST(ReadAtOnce, RecordsOfCommasReadAtOnceWhereverCommasStand) {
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

}  // namespace
