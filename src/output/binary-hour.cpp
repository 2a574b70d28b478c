// Hourly results to and from their bytes in TOWER.BIN.
#include "output/binary-hour.h"

#include "arithmetic/bit-cast.h"

namespace {

// Turns an hourly result into 32 bytes and back, each field at a fixed offset in steps of four.
// Encoding takes a field's bits as a 32-bit word and stores it low byte first by shifts, so the
// layout does not depend on the byte order of the host; decoding reverses both steps. The encoder
// and the decoder each list the offsets, and the two lists must stay in step.
void putWord(std::uint8_t* at, std::uint32_t word) {
  at[0] = static_cast<std::uint8_t>(word);
  at[1] = static_cast<std::uint8_t>(word >> 8);
  at[2] = static_cast<std::uint8_t>(word >> 16);
  at[3] = static_cast<std::uint8_t>(word >> 24);
}

// Each byte is widened before its shift, since a plain byte would become a signed int and one of
// 0x80 or more would reach the sign bit at 24. The bytes 01 02 00 00 give 0x0201, or 513.
std::uint32_t getWord(const std::uint8_t* at) {
  return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 |
         std::uint32_t{at[3]} << 24;
}

}  // namespace

void encodeHourResult(const HourResult& result, std::uint8_t* out) {
  // The reals go through their bit patterns, never through a conversion,
  // so a signalling NaN is not quietened on the way.
  putWord(out, bitCast<std::uint32_t>(result.IDAY));
  putWord(out + 4, bitCast<std::uint32_t>(result.IHOUR));
  putWord(out + 8, bitCast<std::uint32_t>(result.CARRY));
  putWord(out + 12, bitCast<std::uint32_t>(result.U2));
  putWord(out + 16, bitCast<std::uint32_t>(result.THB12));
  putWord(out + 20, bitCast<std::uint32_t>(result.THB03));
  putWord(out + 24, bitCast<std::uint32_t>(result.DTHDZ));
  putWord(out + 28, bitCast<std::uint32_t>(result.HO));
}

HourBytes encodeHourResult(const HourResult& result) {
  HourBytes bytes;
  encodeHourResult(result, bytes.data());
  return bytes;
}

HourResult decodeHourResult(const HourBytes& bytes) { return decodeHourResult(bytes.data()); }

HourResult decodeHourResult(const std::uint8_t* at) {
  HourResult result;
  result.IDAY = bitCast<std::int32_t>(getWord(at));
  result.IHOUR = bitCast<std::int32_t>(getWord(at + 4));
  result.CARRY = bitCast<float>(getWord(at + 8));
  result.U2 = bitCast<float>(getWord(at + 12));
  result.THB12 = bitCast<float>(getWord(at + 16));
  result.THB03 = bitCast<float>(getWord(at + 20));
  result.DTHDZ = bitCast<float>(getWord(at + 24));
  result.HO = bitCast<float>(getWord(at + 28));
  return result;
}
