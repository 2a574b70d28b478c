// The 80-bit extended format as its two fields: what the software extended
// type holds, and what the mathematical functions work on in every build.
#pragma once

#include <cstdint>

// significand: 64 bits with the integer bit explicit (bit 63), as the
// extended-precision unit keeps it. signExponent: the sign in bit 15, the
// biased exponent (bias 16383) in bits 0-14; 0x7FFF is an infinity or a
// not-a-number, 0 a zero or a denormal.
struct ExtendedBits {
  std::uint64_t significand{0};
  std::uint16_t signExponent{0};
  friend bool operator==(const ExtendedBits&, const ExtendedBits&) = default;
};

constexpr int kExtendedBias = 16383;
constexpr std::uint16_t kExtendedMaxExponent = 0x7FFF;
