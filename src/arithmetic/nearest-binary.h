// Decimal numbers rounded once, exactly, to the nearest double or float.
#pragma once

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
