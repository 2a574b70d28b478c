// The decimal digits of a 32-bit real: its exact stored value rounded half
// up to 16 significant digits, with the decimal exponent.
#pragma once

#include <array>

// |x| = 0.D × 10^exponent, D = digits[0 .. count-1], the first digit not "0"
// and trailing zeros dropped. Zero (of either sign) gives D = "0" and
// exponent 0. Only finite values have digits.
struct DecimalDigits {
  std::array<char, 16> digits{};
  int count{0};
  int exponent{0};
};

// The digits are those of the exact binary value, never of a shorter
// decimal that would read back as the same real: 0.0025 is stored as
// 0.00249999994412..., and that is what an output field shows.
DecimalDigits decimalDigits(float x);
