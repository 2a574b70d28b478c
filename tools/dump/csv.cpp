// Comma-separated lines of hourly records.
#include "dump/csv.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include "arithmetic/bit-cast.h"

std::string csvHeader() { return "day,hour,carry,u2,thb12,thb03,dthdz,ho\n"; }

namespace {

std::string bitsText(std::uint32_t bits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(bits));
  return text;
}

}  // namespace

std::string csvLine(const DumpedHour& dumped, CsvValues values) {
  const HourResult& h = dumped.hour;
  const std::array<float, 6> reals = {h.CARRY, h.U2, h.THB12, h.THB03, h.DTHDZ, h.HO};
  std::string line;
  for (int k = 0; k < 8; ++k) {
    if (k > 0) line.push_back(',');
    if (!dumped.known(k)) continue;
    if (k < 2) {
      std::int32_t integer = k == 0 ? h.IDAY : h.IHOUR;
      line += values == CsvValues::Bits ? bitsText(bitCast<std::uint32_t>(integer))
                                        : std::to_string(integer);
    } else {
      float real = reals[static_cast<std::size_t>(k - 2)];
      line += values == CsvValues::Bits ? bitsText(bitCast<std::uint32_t>(real))
                                        : shortestReal(real);
    }
  }
  line.push_back('\n');
  return line;
}
