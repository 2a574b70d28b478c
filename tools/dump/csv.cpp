// Comma-separated lines of hourly records.
#include "dump/csv.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

// Formats hourly records as comma-separated text and, separately, works out the calendar time at
// which an hour ends. The header and the record lines share one fixed order of eight fields, so a
// change to one needs the same change in the other. The line builder writes no time field; its
// caller must put that in front when the header has one.
std::string csvHeader(bool withTime) {
  return std::string(withTime ? "time," : "") + "day,hour,carry,u2,thb12,thb03,dthdz,ho\n";
}

namespace {

std::string bitsText(std::uint32_t bits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(bits));
  return text;
}

std::uint32_t realBits(float real) {
  std::uint32_t bits;
  // Copies the bits unchanged, so -0.0 stays distinct from 0.0: 0x80000000 against 0x00000000.
  std::memcpy(&bits, &real, sizeof bits);
  return bits;
}

bool isLeap(std::int32_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

}  // namespace

std::string csvLine(const towerflux::OutputHour& h, std::uint8_t unknown, CsvValues values) {
  const std::array<float, 6> reals = {h.CARRY, h.U2, h.THB12, h.THB03, h.DTHDZ, h.HO};
  std::string line;
  for (int k = 0; k < 8; ++k) {
    if (k > 0) line.push_back(',');
    // The comma is already written, so the columns keep their places: unknown = 4 empties only
    // carry, as in "182,14,,4".
    if ((unknown >> k & 1u) != 0) continue;
    if (k < 2) {
      std::int32_t integer = k == 0 ? h.IDAY : h.IHOUR;
      line += values == CsvValues::Bits ? bitsText(static_cast<std::uint32_t>(integer))
                                        : std::to_string(integer);
    } else {
      float real = reals[static_cast<std::size_t>(k - 2)];
      line += values == CsvValues::Bits ? bitsText(realBits(real))
                                        : towerflux::shortestDecimal(real);
    }
  }
  line.push_back('\n');
  return line;
}

std::string hourEnd(std::int32_t year, std::int32_t IDAY, std::int32_t IHOUR) {
  if (year < 1 || year > 9999 || IDAY < 1 || IDAY > (isLeap(year) ? 366 : 365) || IHOUR < 1 ||
      IHOUR > 24)
    return {};
  std::int32_t day = IDAY, hour = IHOUR;
  if (hour == 24) {
    hour = 0;
    // Day 365, hour 24 of 2023 becomes day 1, hour 0 of 2024; past the end of 9999 the result is
    // empty.
    if (++day > (isLeap(year) ? 366 : 365)) {
      day = 1;
      if (++year > 9999) return {};
    }
  }
  const int lengths[12] = {31, isLeap(year) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Counts from 0: day 60 of 2023 loses 31 and 28, leaving day 1 with month = 2, printed as 03.
  int month = 0;
  while (day > lengths[month]) day -= lengths[month++];
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:00:00", static_cast<int>(year),
                month + 1, static_cast<int>(day), static_cast<int>(hour));
  return text;
}
