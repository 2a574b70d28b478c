// The 32 data bytes of an hourly record: field order, little-endian words,
// and stored bits passed through unchanged.
#include "output/binary-hour.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>

namespace {

// Puts one bit pattern at a time into each of the eight fields of an hourly record, encodes the
// record, and checks both the bytes and the fields decoded from them. Each table row pairs a
// 32-bit word with its four bytes, least significant first, and the test moves that word through
// the field positions.
struct WordCase {
  const char* what;
  std::uint32_t bits;
  std::array<std::uint8_t, 4> bytes;
};

// Each pattern is tried in the integer and the float fields alike, so a label fits only one
// reading: 0xFFFFFFFF is -1 in IDAY but a NaN in CARRY.
constexpr WordCase kWords[] = {
    {"152", 0x00000098, {0x98, 0x00, 0x00, 0x00}},
    {"-1", 0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF}},
    {"negative zero", 0x80000000, {0x00, 0x00, 0x00, 0x80}},
    {"-0.125", 0xBE000000, {0x00, 0x00, 0x00, 0xBE}},
    {"infinity", 0x7F800000, {0x00, 0x00, 0x80, 0x7F}},
    {"minus infinity", 0xFF800000, {0x00, 0x00, 0x80, 0xFF}},
    {"quiet NaN", 0x7FC00000, {0x00, 0x00, 0xC0, 0x7F}},
    {"signalling NaN with payload", 0x7FA00001, {0x01, 0x00, 0xA0, 0x7F}},
    {"negative NaN", 0xFFC12345, {0x45, 0x23, 0xC1, 0xFF}},
    {"smallest subnormal", 0x00000001, {0x01, 0x00, 0x00, 0x00}},
};

TEST(BinaryHour, EveryFieldKeepsItsBits) {
  for (const auto& c : kWords) {
    SCOPED_TRACE(c.what);
    // Each field gets the pattern in turn, the others a marker value, so a
    // field written to the wrong place shows.
    for (int field = 0; field < 8; ++field) {
      SCOPED_TRACE(field);
      std::array<std::uint32_t, 8> words;
      // The marker's four bytes all differ, so a reversed byte order shows as well as a misplaced
      // field.
      words.fill(0x11223344);
      words[field] = c.bits;
      HourResult result;
      // The index into words is the field's position in the record: IDAY must come out in bytes 0
      // to 3, HO in bytes 28 to 31.
      result.IDAY = std::bit_cast<std::int32_t>(words[0]);
      result.IHOUR = std::bit_cast<std::int32_t>(words[1]);
      result.CARRY = std::bit_cast<float>(words[2]);
      result.U2 = std::bit_cast<float>(words[3]);
      result.THB12 = std::bit_cast<float>(words[4]);
      result.THB03 = std::bit_cast<float>(words[5]);
      result.DTHDZ = std::bit_cast<float>(words[6]);
      result.HO = std::bit_cast<float>(words[7]);

      HourBytes bytes = encodeHourResult(result);
      for (int k = 0; k < 8; ++k) {
        std::array<std::uint8_t, 4> expected =
            k == field ? c.bytes : std::array<std::uint8_t, 4>{0x44, 0x33, 0x22, 0x11};
        std::array<std::uint8_t, 4> stored = {bytes[4 * k], bytes[4 * k + 1], bytes[4 * k + 2],
                                              bytes[4 * k + 3]};
        EXPECT_EQ(stored, expected) << "word " << k;
      }

      HourResult back = decodeHourResult(bytes);
      // Compared as bits, because a NaN never equals itself as a float and -0.0 would pass for
      // 0.0.
      EXPECT_EQ(std::bit_cast<std::uint32_t>(back.IDAY), words[0]);
      EXPECT_EQ(std::bit_cast<std::uint32_t>(back.IHOUR), words[1]);
      EXPECT_EQ(std::bit_cast<std::uint32_t>(back.CARRY), words[2]);
      EXPECT_EQ(std::bit_cast<std::uint32_t>(back.U2), words[3]);
      EXPECT_EQ(std::bit_cast<std::uint32_t>(back.THB12), words[4]);
      EXPECT_EQ(std::bit_cast<std::uint32_t>(back.THB03), words[5]);
      EXPECT_EQ(std::bit_cast<std::uint32_t>(back.DTHDZ), words[6]);
      EXPECT_EQ(std::bit_cast<std::uint32_t>(back.HO), words[7]);
    }
  }
}

}  // namespace
