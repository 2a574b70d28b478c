// Reading TOWER.BIN back into logical records, and refusing broken files.
#include "output/binary-reader.h"

#include "output/framing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The sum wraps modulo 256. As 13 is odd, 256 successive bytes all differ, so a lost or shifted
// byte changes the data.
Bytes dataOf(std::size_t n, std::uint8_t seed) {
  Bytes data(n);
  for (std::size_t i = 0; i < n; ++i) data[i] = static_cast<std::uint8_t>(seed + i * 13);
  return data;
}

// Builds a valid file with the framing code itself. The file grows by the framed size before the
// span is taken, because frameRecord writes into existing space and a resize may move the bytes.
Bytes fileOf(const std::vector<Bytes>& records) {
  Bytes file{kFileMarker};
  for (const Bytes& data : records) {
    std::size_t at = file.size();
    file.resize(at + framedSize(data.size()));
    frameRecord(data, std::span<std::uint8_t>(file).subspan(at));
  }
  file.push_back(kEndMarker);
  return file;
}

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(BinaryReader, ReadsBackWhatWasFramed) {
  // Data bytes equal to the marker and length values must not confuse it.
  std::vector<Bytes> records = {dataOf(0, 0),  dataOf(32, 0x4B), dataOf(128, 0x81),
                                Bytes(3, 0x82), dataOf(129, 1),  dataOf(300, 2),
                                dataOf(0, 0)};
  // The lengths cover an empty record, a single full segment (128) and records continued over two
  // and three segments (129 and 300).
  Bytes file = fileOf(records);
  BinaryFileContents contents = readBinaryRecords(file);
  ASSERT_TRUE(contents.valid) << contents.errorOffset << ": " << contents.error;
  ASSERT_EQ(contents.records.size(), records.size());
  // Offsets count from the start of the file, whose marker fills byte 0. The first, empty record
  // takes two length bytes, so the second starts at 3 and, framed in 34 bytes, puts the third at
  // 37.
  std::size_t offset = 1;
  for (std::size_t k = 0; k < records.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(contents.records[k].offset, offset);
    EXPECT_EQ(contents.records[k].data, records[k]);
    offset += framedSize(records[k].size());
  }
}

TEST(BinaryReader, FileWithoutRecords) {
  BinaryFileContents contents = readBinaryRecords(Bytes{0x4B, 0x82});
  EXPECT_TRUE(contents.valid);
  EXPECT_TRUE(contents.records.empty());
}

struct RefusalCase {
  const char* what;
  Bytes bytes;
  std::size_t offset;
  std::string error;
  // Records completed before the error stay in the result of a refused file; this is how many.
  std::size_t recordsBefore;
};

// This and kFull must stay above kRefusals, whose initializer uses them: namespace-scope objects
// of one source file are initialized in order.
const std::string kRecordStart = "expected a length byte (0x00 to 0x81) or the end marker 0x82, ";
// A length byte of 0x81 means 128 data bytes with more of the record to follow, so this 130-byte
// segment alone never completes a record.
const Bytes kFull = Bytes{0x81} + dataOf(128, 5) + Bytes{0x81};

// The offset is that of the first byte that doesn't fit, or the file's length if it ends too soon.
// In the truncated segment, marker, length byte and five data bytes make 7; a full segment
// starting at 1 ends before 131.
const RefusalCase kRefusals[] = {
    {"empty file", {}, 0, "expected the file marker 0x4B, found the end of the file", 0},
    {"no file marker", {0x20, 0x00, 0x20, 0x82}, 0, "expected the file marker 0x4B, found 0x20", 0},
    {"marker only", {0x4B}, 1, kRecordStart + "found the end of the file", 0},
    {"no end marker", {0x4B, 0x00, 0x00, 0x01, 0x09, 0x01}, 6, kRecordStart + "found the end of the file", 2},
    {"byte above the end marker", {0x4B, 0x00, 0x00, 0x83}, 3, kRecordStart + "found 0x83", 1},
    {"truncated segment", Bytes{0x4B, 0x20} + dataOf(5, 0), 7,
     "expected 32 data bytes and the trailing length byte 0x20 of the segment at offset 1, "
     "found the end of the file", 0},
    {"truncated before its trailing byte", Bytes{0x4B, 0x02, 0xAA, 0xBB}, 4,
     "expected 2 data bytes and the trailing length byte 0x02 of the segment at offset 1, "
     "found the end of the file", 0},
    {"unequal length bytes", {0x4B, 0x02, 0xAA, 0xBB, 0x03, 0x82}, 4,
     "expected the trailing length byte 0x02 matching the leading one at offset 1, found 0x03", 0},
    {"unequal length bytes of a full segment", Bytes{0x4B, 0x81} + dataOf(128, 0) + Bytes{0x80, 0x82}, 130,
     "expected the trailing length byte 0x81 matching the leading one at offset 1, found 0x80", 0},
    {"end marker inside a continued record", Bytes{0x4B} + kFull + Bytes{0x82}, 131,
     "expected a length byte (0x00 to 0x81) continuing the record at offset 1, found 0x82", 0},
    {"file ends inside a continued record", Bytes{0x4B, 0x00, 0x00} + kFull, 133,
     "expected a length byte (0x00 to 0x81) continuing the record at offset 3, found the end of the file", 1},
    {"bytes after the end marker", {0x4B, 0x82, 0x00}, 2,
     "expected the end of the file after the end marker, found 0x00", 0},
};

TEST(BinaryReader, RefusesFilesThatBreakTheFraming) {
  for (const auto& c : kRefusals) {
    SCOPED_TRACE(c.what);
    BinaryFileContents contents = readBinaryRecords(c.bytes);
    EXPECT_FALSE(contents.valid);
    EXPECT_EQ(contents.errorOffset, c.offset);
    EXPECT_EQ(contents.error, c.error);
    EXPECT_EQ(contents.records.size(), c.recordsBefore);
  }
}

}  // namespace
