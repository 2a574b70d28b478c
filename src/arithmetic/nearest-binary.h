// Decimal numbers rounded once, exactly, to the nearest double or float.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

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
