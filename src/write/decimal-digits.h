// The decimal digits of a 32-bit real: its exact stored value rounded half
// up to 16 significant digits, with the decimal exponent.
#pragma once

#include <cstdint>

// |x| = 0.D × 10^exponent. D is held as the number its count digits make
// (at most 16), the first not "0" and trailing zeros dropped. Zero (of
// either sign) gives D = "0": digits 0, count 1, exponent 0. Only finite
// values have digits.
struct DecimalDigits {
  std::uint64_t digits{0};
  int count{1};
  int exponent{0};
};

// The digits are those of the exact binary value, never of a shorter
// decimal that would read back as the same real: 0.0025 is stored as
// 0.00249999994412..., and that is what an output field shows.
DecimalDigits decimalDigits(float x);

// The first 17 significant digits of |x|'s exact value, truncated, and
// whether a digit after them is not zero: enough to round the exact value
// at any of its first 16 digits, in any direction, or to tell on which side
// of a shorter decimal it lies. |x| lies in [0.D, 0.D + 10^-count) ×
// 10^exponent, equal to the lower end unless more is set. Zero (of either
// sign) gives count 0; only finite values have digits.
struct LeadingDigits {
  std::uint64_t digits{0};  // the first count digits as a number
  int count{0};             // at most 17; fewer when that is all the digits
  int exponent{0};
  bool more{false};
};

LeadingDigits leadingDigits(float x);
