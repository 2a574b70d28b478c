// An hour's stored values as text, bit for bit: for the tests and fuzz
// targets that hold one computation of the hour against another.
#pragma once

#include <bit>
#include <cstdint>
#include <string>

#include "flux/hour.h"
#include "flux/records.h"

// The day and hour, then the bits of the six values of the result and,
// when given, of the seven quantities of an unstable hour.
inline std::string storedBits(const HourResult& r, const UnstableHour* unstable = nullptr) {
  std::string text = std::to_string(r.IDAY) + " " + std::to_string(r.IHOUR);
  for (float v : {r.CARRY, r.U2, r.THB12, r.THB03, r.DTHDZ, r.HO})
    text += " " + std::to_string(std::bit_cast<std::uint32_t>(v));
  if (unstable) {
    const UnstableHour& u = *unstable;
    for (float v : {u.RI, u.OBL, u.X0, u.X1, u.X2, u.USTAR, u.THSTAR})
      text += " " + std::to_string(std::bit_cast<std::uint32_t>(v));
  }
  return text;
}
