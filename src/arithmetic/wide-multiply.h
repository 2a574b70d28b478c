// The full 128-bit product of two 64-bit integers, for the software
// extended type and its functions.
#pragma once

#include <cstdint>

struct WideProduct {
  std::uint64_t high{0};
  std::uint64_t low{0};
};

// From four 32-bit partial products: for compilers without a 128-bit
// integer type. Always compiled, so it is tested on every host.
constexpr WideProduct multiplyWidePortable(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t aLow = a & 0xFFFFFFFFu, aHigh = a >> 32;
  const std::uint64_t bLow = b & 0xFFFFFFFFu, bHigh = b >> 32;
  const std::uint64_t lowLow = aLow * bLow;
  const std::uint64_t lowHigh = aLow * bHigh;
  const std::uint64_t highLow = aHigh * bLow;
  const std::uint64_t highHigh = aHigh * bHigh;
  // The middle column: none of these sums can carry out of 64 bits.
  const std::uint64_t middle = (lowLow >> 32) + (lowHigh & 0xFFFFFFFFu) + (highLow & 0xFFFFFFFFu);
  WideProduct p;
  p.low = (middle << 32) | (lowLow & 0xFFFFFFFFu);
  p.high = highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32);
  return p;
}

constexpr WideProduct multiplyWide(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__)
  const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
  return {static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p)};
#else
  return multiplyWidePortable(a, b);
#endif
}
