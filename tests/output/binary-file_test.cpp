// The writer of TOWER.BIN in a fresh directory: creation, files found in
// place, the block boundaries and the refused writes.
#include "output/binary-file.h"

#include "output/binary-hour.h"
#include "output/binary-reader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "io/scratch-directory.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// Runs each test inside a directory of its own, since the writer works on
// TOWER.BIN in the current directory.
class BinaryFileTest : public ::testing::Test {
 protected:
  // Binary mode keeps CR, LF and 0x1A as stored on every host. A missing file reads as empty, so a
  // test that must tell the two apart needs sizeOnDisk, which throws when there is no file.
  static Bytes readFile() {
    std::ifstream in("TOWER.BIN", std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  // The stream is closed on return, so the bytes are on disk before the writer connects. Earlier
  // contents are replaced.
  static void writeFile(const Bytes& bytes) {
    std::ofstream out("TOWER.BIN", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  static std::uintmax_t sizeOnDisk() { return fs::file_size("TOWER.BIN"); }

 private:
  // Built before the test body and destroyed after it, so the relative name TOWER.BIN stays inside
  // the scratch directory throughout.
  InScratchDirectory here_;
};

// Gives neighbouring records different contents, so a lost or swapped one shows. For k = 25: day
// 101, hour 1, CARRY 12.5, U2 26, THB12 315.25, THB03 -25, DTHDZ -3.125, HO 625.
HourResult hourOf(int k) {
  HourResult r;
  r.IDAY = 100 + k / 24;
  r.IHOUR = k % 24;
  r.CARRY = 0.5f * static_cast<float>(k);
  r.U2 = 1.0f + static_cast<float>(k);
  r.THB12 = 290.25f + static_cast<float>(k);
  r.THB03 = -static_cast<float>(k);
  r.DTHDZ = -0.125f * static_cast<float>(k);
  r.HO = static_cast<float>(k * k);
  return r;
}

// Compares bits rather than floats: == would take -0.0 for 0.0 and would find a NaN unequal to
// itself.
std::array<std::uint32_t, 8> bitsOf(const HourResult& r) {
  return {std::bit_cast<std::uint32_t>(r.IDAY),  std::bit_cast<std::uint32_t>(r.IHOUR),
          std::bit_cast<std::uint32_t>(r.CARRY), std::bit_cast<std::uint32_t>(r.U2),
          std::bit_cast<std::uint32_t>(r.THB12), std::bit_cast<std::uint32_t>(r.THB03),
          std::bit_cast<std::uint32_t>(r.DTHDZ), std::bit_cast<std::uint32_t>(r.HO)};
}

TEST_F(BinaryFileTest, NoRecordAndNoFileLeavesTheTwoMarkers) {
  BinaryOutputFile file;
  file.connect();
  file.close();
  // A file made by this run gets both markers even without a record.
  EXPECT_EQ(readFile(), (Bytes{0x4B, 0x82}));
}

TEST_F(BinaryFileTest, NoRecordLeavesAnExistingFileAsItWas) {
  const Bytes old = {'n', 'o', 't', ' ', 'b', 'i', 'n', 'a', 'r', 'y', '\r', '\n'};
  writeFile(old);
  BinaryOutputFile file;
  file.connect();
  file.close();
  // Without a record an existing file gets no markers either, whatever it holds.
  EXPECT_EQ(readFile(), old);
}

TEST_F(BinaryFileTest, ConnectingWritesNothingUntilTheFirstRecord) {
  const Bytes old(100, 0xAA);
  writeFile(old);
  BinaryOutputFile file;
  file.connect();
  EXPECT_EQ(readFile(), old);
  file.writeRecord(hourOf(1));
  // Cut at the first record; the record itself still waits in the block.
  EXPECT_EQ(sizeOnDisk(), 0u);
  file.close();
  // One marker, a record of 34 bytes (32 of data between two length bytes) and the end marker: 1 +
  // 34 + 1.
  EXPECT_EQ(sizeOnDisk(), 36u);
}

TEST_F(BinaryFileTest, ExistingLongerFileIsCutToOneRecordWithItsBitsAsHeld) {
  writeFile(Bytes(2000, 0xAA));
  HourResult r;
  r.IDAY = -1;
  r.IHOUR = 0;
  r.CARRY = -0.0f;
  // Passing the value through arithmetic could set the quiet bit and turn the stored 01 00 A0 7F
  // into 01 00 E0 7F, so the writer has to copy the bits.
  r.U2 = std::bit_cast<float>(0x7FA00001u);  // a signalling NaN with a payload
  r.THB12 = std::bit_cast<float>(0x7F800000u);
  r.THB03 = std::bit_cast<float>(0xFFC00000u);
  r.DTHDZ = std::bit_cast<float>(0x00000001u);
  r.HO = 0.0f;
  BinaryOutputFile file;
  file.connect();
  file.writeRecord(r);
  file.close();
  // The full comparison also proves the cut: none of the 2000 old bytes may remain behind the end
  // marker. Numbers are stored low byte first.
  EXPECT_EQ(readFile(), (Bytes{0x4B, 0x20,
                               0xFF, 0xFF, 0xFF, 0xFF,  // IDAY -1
                               0x00, 0x00, 0x00, 0x00,  // IHOUR 0
                               0x00, 0x00, 0x00, 0x80,  // CARRY -0.0
                               0x01, 0x00, 0xA0, 0x7F,  // U2 signalling NaN
                               0x00, 0x00, 0x80, 0x7F,  // THB12 infinity
                               0x00, 0x00, 0xC0, 0xFF,  // THB03 negative NaN
                               0x01, 0x00, 0x00, 0x00,  // DTHDZ smallest subnormal
                               0x00, 0x00, 0x00, 0x00,  // HO 0.0
                               0x20, 0x82}));
}

TEST_F(BinaryFileTest, TwoHourExample) {
  HourResult first{152, 13, 1.5f, 3.25f, 295.5f, 296.0f, -0.125f, 150.25f};
  HourResult second{152, 14, 2.0f, 4.5f, 297.25f, 298.5f, -0.25f, 0.0f};
  BinaryOutputFile file;
  file.connect();
  file.writeRecord(first);
  file.writeRecord(second);
  file.close();
  // Each record carries its own length byte 0x20 in front and behind, so two of them meet where
  // the records join. The markers occur once per file, not once per record.
  EXPECT_EQ(readFile(), (Bytes{0x4B,
                               0x20, 0x98, 0x00, 0x00, 0x00, 0x0D, 0x00, 0x00, 0x00,
                               0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x50, 0x40,
                               0x00, 0xC0, 0x93, 0x43, 0x00, 0x00, 0x94, 0x43,
                               0x00, 0x00, 0x00, 0xBE, 0x00, 0x40, 0x16, 0x43, 0x20,
                               0x20, 0x98, 0x00, 0x00, 0x00, 0x0E, 0x00, 0x00, 0x00,
                               0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x90, 0x40,
                               0x00, 0xA0, 0x94, 0x43, 0x00, 0x40, 0x95, 0x43,
                               0x00, 0x00, 0x80, 0xBE, 0x00, 0x00, 0x00, 0x00, 0x20,
                               0x82}));
}

// Before the closing only whole blocks of 1024 are on disk. 31 records make 1 + 31 * 34 = 1055
// bytes, so 1024 are written and 31 wait; the closing adds those and the end marker, 1056 in all.
struct BlockCase {
  int records;
  std::uintmax_t beforeClosing;  // what the file holds while the last block waits
  std::uintmax_t size;
};

// Record 31 straddles the first block boundary, record 61 the second; after
// 271 records the end marker is the last byte of a full block.
constexpr BlockCase kBlockCases[] = {
    {1, 0, 36},        {30, 0, 1022},     {31, 1024, 1056},
    {60, 1024, 2042},  {61, 2048, 2076},  {271, 8192, 9216},
};

TEST_F(BinaryFileTest, RecordsStraddleBlocksWithoutChange) {
  for (const auto& c : kBlockCases) {
    SCOPED_TRACE(c.records);
    // Each case starts without a file, so nothing of the case before can pass for its output.
    fs::remove("TOWER.BIN");
    BinaryOutputFile file;
    file.connect();
    for (int k = 1; k <= c.records; ++k) file.writeRecord(hourOf(k));
    // Has to be checked before close, which writes the waiting block.
    EXPECT_EQ(sizeOnDisk(), c.beforeClosing);
    file.close();

    Bytes bytes = readFile();
    EXPECT_EQ(bytes.size(), c.size);
    BinaryFileContents contents = readBinaryRecords(bytes);
    ASSERT_TRUE(contents.valid) << contents.errorOffset << ": " << contents.error;
    // An assertion that stops the test, because the loop below indexes records up to this count.
    ASSERT_EQ(contents.records.size(), static_cast<std::size_t>(c.records));
    for (int k = 1; k <= c.records; ++k) {
      const LogicalRecord& record = contents.records[k - 1];
      // Record 31 starts at 1 + 34 * 30 = 1021, which leaves 3 of its bytes in the first block and
      // 31 in the second.
      EXPECT_EQ(record.offset, 1u + 34u * (k - 1)) << "record " << k;
      // Guards the copy below: HourBytes has a fixed size, and longer data would run past its end.
      ASSERT_EQ(record.data.size(), kHourDataBytes);
      HourBytes data;
      std::copy(record.data.begin(), record.data.end(), data.begin());
      EXPECT_EQ(bitsOf(decodeHourResult(data)), bitsOf(hourOf(k))) << "record " << k;
    }
  }
}

TEST_F(BinaryFileTest, ConnectRefusedForADirectory) {
  fs::create_directory("TOWER.BIN");
  BinaryOutputFile file;
  try {
    // The refusal has to come from connecting itself, before any record is written.
    file.connect();
    FAIL() << "connect accepted a directory";
  } catch (const RunReport& report) {
    EXPECT_EQ(report.code, "F6414");
    EXPECT_EQ(report.where, "OPEN(TOWER.BIN)");
  }
}

}  // namespace
