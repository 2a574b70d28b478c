// Unsigned integers of 128 bits held as two 64-bit halves, with the few
// operations the software extended type, the logarithm and arc tangent and
// the exact decimal digits of output fields need. Standard C++ has no
// integer type that wide, so everything here is built from 64-bit
// operations, the same on every compiler.
#pragma once

#include <bit>
#include <compare>
#include <cstdint>

struct U128 {
  std::uint64_t high{0};
  std::uint64_t low{0};
  // Ordered as the integers high·2^64 + low are.
  friend constexpr auto operator<=>(const U128&, const U128&) = default;
};

// Sums and differences wrap around modulo 2^128.
constexpr U128 add(U128 a, U128 b) {
  U128 r{a.high + b.high, a.low + b.low};
  r.high += r.low < a.low ? 1 : 0;
  return r;
}

constexpr U128 subtract(U128 a, U128 b) {
  U128 r{a.high - b.high, a.low - b.low};
  r.high -= a.low < b.low ? 1 : 0;
  return r;
}

// Shifts by n of 128 or more leave nothing; by n of 0 or less, a itself.
constexpr U128 shiftRight(U128 a, int n) {
  if (n <= 0) return a;
  if (n >= 128) return {};
  if (n >= 64) return {0, a.high >> (n - 64)};
  return {a.high >> n, (a.low >> n) | (a.high << (64 - n))};
}

constexpr U128 shiftLeft(U128 a, int n) {
  if (n <= 0) return a;
  if (n >= 128) return {};
  if (n >= 64) return {a.low << (n - 64), 0};
  return {(a.high << n) | (a.low >> (64 - n)), a.low << n};
}

constexpr int leadingZeros(U128 a) {
  return a.high != 0 ? std::countl_zero(a.high) : 64 + std::countl_zero(a.low);
}

// The full product of two 64-bit integers, from four 32-bit partial
// products.
constexpr U128 multiplyWide(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t aLow = a & 0xFFFFFFFFu, aHigh = a >> 32;
  const std::uint64_t bLow = b & 0xFFFFFFFFu, bHigh = b >> 32;
  const std::uint64_t lowLow = aLow * bLow;
  const std::uint64_t lowHigh = aLow * bHigh;
  const std::uint64_t highLow = aHigh * bLow;
  const std::uint64_t highHigh = aHigh * bHigh;
  // The middle column: none of these sums can carry out of 64 bits.
  const std::uint64_t middle = (lowLow >> 32) + (lowHigh & 0xFFFFFFFFu) + (highLow & 0xFFFFFFFFu);
  return {highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32),
          (middle << 32) | (lowLow & 0xFFFFFFFFu)};
}

// a·b modulo 2^128.
constexpr U128 multiply(U128 a, std::uint64_t b) {
  U128 p = multiplyWide(a.low, b);
  p.high += a.high * b;
  return p;
}

// floor(a / d), by long division in 32-bit digits: each partial remainder
// is below d, so it and the next digit fit 64 bits.
constexpr U128 divide(U128 a, std::uint32_t d) {
  const std::uint64_t high = a.high / d;
  std::uint64_t rest = a.high % d;
  rest = rest << 32 | a.low >> 32;
  const std::uint64_t middle = rest / d;
  rest = (rest % d) << 32 | (a.low & 0xFFFFFFFFu);
  return {high, middle << 32 | rest / d};
}
