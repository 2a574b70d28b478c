// The 80-bit extended type in software: the results of the extended-precision
// unit at 64-bit precision, rounding to nearest even, bit for bit, on a host
// whose own long double is something else.
#pragma once

#include <cstdint>

#include "arithmetic/extended-bits.h"

// The failure conditions an operation can raise, kept in a word of their
// own as the unit keeps them in its status word: set by the operation that
// raises them, cleared only when asked.
namespace softflags {
constexpr int kInvalid = 1;
constexpr int kDivideByZero = 2;
constexpr int kOverflow = 4;
int raised();
void clear();
void raise(int flags);
}  // namespace softflags

class SoftExtended {
 public:
  constexpr SoftExtended() = default;  // +0
  // A small integer, exactly: the literal numbers of the computation.
  constexpr explicit SoftExtended(int value) {
    if (value == 0) return;
    std::uint64_t magnitude = value < 0 ? 0u - static_cast<std::uint64_t>(value)
                                        : static_cast<std::uint64_t>(value);
    int exponent = 63;
    while ((magnitude >> 63) == 0) {
      magnitude <<= 1;
      --exponent;
    }
    bits_.significand = magnitude;
    bits_.signExponent =
        static_cast<std::uint16_t>((value < 0 ? 0x8000 : 0) | (exponent + kExtendedBias));
  }
  static constexpr SoftExtended fromBits(ExtendedBits bits) {
    SoftExtended x;
    x.bits_ = bits;
    return x;
  }
  constexpr ExtendedBits bits() const { return bits_; }

  // A 32-bit real, exactly; a signalling not-a-number is made quiet and
  // raises invalid, as the unit's load does.
  static SoftExtended fromFloat(float value);
  // One rounding to the 32-bit format; a finite value beyond its range
  // becomes an infinity and raises overflow.
  float toFloat() const;
  // The same to a 64-bit double, for showing a value; nothing is raised.
  double toDouble() const;

  constexpr bool negative() const { return (bits_.signExponent & 0x8000) != 0; }
  constexpr int biasedExponent() const { return bits_.signExponent & 0x7FFF; }
  constexpr bool isNaN() const {
    return biasedExponent() == kExtendedMaxExponent && (bits_.significand << 1) != 0;
  }
  constexpr bool isInfinite() const {
    return biasedExponent() == kExtendedMaxExponent && (bits_.significand << 1) == 0;
  }
  constexpr bool isFinite() const { return biasedExponent() != kExtendedMaxExponent; }
  // Zeros and denormals: the values the mathematical functions treat as 0.
  constexpr bool isZeroOrDenormal() const { return biasedExponent() == 0; }
  constexpr bool isZero() const { return biasedExponent() == 0 && bits_.significand == 0; }

  friend constexpr SoftExtended operator-(SoftExtended x) {
    x.bits_.signExponent ^= 0x8000;
    return x;
  }
  friend SoftExtended operator+(SoftExtended a, SoftExtended b);
  friend SoftExtended operator-(SoftExtended a, SoftExtended b);
  friend SoftExtended operator*(SoftExtended a, SoftExtended b);
  friend SoftExtended operator/(SoftExtended a, SoftExtended b);
  SoftExtended squareRoot() const;

  // Ordered comparisons of a not-a-number are false, and +0 equals -0.
  friend bool operator==(SoftExtended a, SoftExtended b);
  friend bool operator<(SoftExtended a, SoftExtended b);
  friend bool operator<=(SoftExtended a, SoftExtended b) { return a < b || a == b; }
  friend bool operator>(SoftExtended a, SoftExtended b) { return b < a; }
  friend bool operator>=(SoftExtended a, SoftExtended b) { return b < a || a == b; }

 private:
  ExtendedBits bits_{};
};

// The value of a 64-bit double, exactly: for tests and for constants that
// are not integers.
SoftExtended softFromDouble(double value);
