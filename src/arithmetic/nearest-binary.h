// Decimal numbers rounded once, exactly, to the nearest double or float.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "arithmetic/bit-cast.h"

// The double nearest to digits·10^exponent, a tie going to the even
// significand: a denormal or zero below the range of doubles, infinity above
// it. digits are decimal digits only (no sign, no point), of any number,
// leading zeros included; none at all is zero. Exact for every text: the
// digits are taken as a big integer, so this is the conversion for the
// texts that the shortcuts of the readers leave.
[[nodiscard]] double nearestDouble(std::string_view digits, long exponent);
[[nodiscard]] double nearestDouble(std::uint64_t mantissa, long exponent);

// Integers up to 2^53 and the powers of ten up to 10^22 are exact doubles.
inline constexpr std::uint64_t kExactInDouble = std::uint64_t{1} << 53;
inline constexpr long kExactPowersOfTen = 22;
inline constexpr std::array<double, kExactPowersOfTen + 1> kPowersOfTen = [] {
  std::array<double, kExactPowersOfTen + 1> powers{};
  double power = 1.0;
  for (auto& p : powers) {
    p = power;
    power *= 10.0;
  }
  return powers;
}();

// The shortcut of the readers: where the mantissa and the power of ten are
// both exact doubles, one multiplication or division rounds the decimal
// value mantissa·10^exponent once, to the nearest double, which is what
// nearestDouble gives. False, and result untouched, for any other.
[[nodiscard]] inline bool nearestDoubleAtOnce(std::uint64_t mantissa, long exponent,
                                              double& result) {
  if (mantissa > kExactInDouble || exponent < -kExactPowersOfTen || exponent > kExactPowersOfTen)
    return false;
  const double digitsValue = static_cast<double>(mantissa);
  result = exponent < 0 ? digitsValue / kPowersOfTen[static_cast<std::size_t>(-exponent)]
                        : digitsValue * kPowersOfTen[static_cast<std::size_t>(exponent)];
  return true;
}

// 10^-k rounded to the nearest double, k from 0 to kExactPowersOfTen.
inline constexpr std::array<double, kExactPowersOfTen + 1> kReciprocalPowersOfTen = [] {
  std::array<double, kExactPowersOfTen + 1> reciprocals{};
  for (std::size_t k = 0; k < reciprocals.size(); ++k) reciprocals[k] = 1.0 / kPowersOfTen[k];
  return reciprocals;
}();

// The float that the double of nearestDoubleAtOnce rounds to, for a
// negative exponent, without its division: the mantissa times the double
// nearest to 10^exponent lies within two units in the last place of the
// exact quotient, so within three of that double; where the bits a float
// lacks stand more than four units from a point halfway between two
// floats, both round to the same float. (Between 2^-73 and 2^53 there is
// no other place where two neighbouring doubles round to different floats
// than such a point.) False where it cannot vouch, or beyond the shortcut.
[[nodiscard]] inline bool floatOfNearestDoubleAtOnce(std::uint64_t mantissa, long exponent,
                                                     float& stored) {
  if (mantissa == 0 || mantissa > kExactInDouble || exponent >= 0 ||
      exponent < -kExactPowersOfTen)
    return false;
  const double product =
      static_cast<double>(mantissa) * kReciprocalPowersOfTen[static_cast<std::size_t>(-exponent)];
  const auto bits = bitCast<std::uint64_t>(product);
  constexpr std::uint64_t kLacked = (std::uint64_t{1} << 29) - 1;
  constexpr std::uint64_t kHalfway = std::uint64_t{1} << 28;
  if ((bits & kLacked) - (kHalfway - 4) <= 8) return false;
  stored = static_cast<float>(product);
  return true;
}

// The float nearest to digits·10^exponent, rounded once from the decimal
// value (never through the double nearest to it), ties to even: what
// reading the text as a float gives.
[[nodiscard]] float nearestFloat(std::string_view digits, long exponent);

// The same for a mantissa of at most 19 digits. Where the mantissa and the
// power of ten are exact doubles (mantissa up to 2^53, exponent within 22)
// it is one double operation, rounded once, and then rounded to float: that
// second rounding gives the float nearest to the decimal value unless the
// double lands exactly halfway between two floats, which only the exact
// conversion can settle and which goes to it. Gives exactly what
// nearestFloat of the digits of mantissa gives.
[[nodiscard]] float nearestFloat(std::uint64_t mantissa, long exponent);
