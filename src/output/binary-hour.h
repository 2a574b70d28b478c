// The 32 data bytes of one hourly record in TOWER.BIN: IDAY, IHOUR and the
// six reals of the hour's result, four little-endian bytes each.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "flux/records.h"

inline constexpr std::size_t kHourDataBytes = 32;
using HourBytes = std::array<std::uint8_t, kHourDataBytes>;

// The reals keep their stored bits exactly: signs, infinities and every
// not-a-number pattern pass through unchanged.
HourBytes encodeHourResult(const HourResult& result);
// The same 32 bytes written to out, which must have room for them.
void encodeHourResult(const HourResult& result, std::uint8_t* out);
HourResult decodeHourResult(const HourBytes& bytes);
// The same from 32 bytes at in.
HourResult decodeHourResult(const std::uint8_t* in);
