// The natural logarithm and the arc tangent of 80-bit extended numbers,
// carried out in integer arithmetic so that every build gives the same bits,
// whatever its long double.
#pragma once

#include <cstdint>

#include "arithmetic/extended-bits.h"

// x positive, finite and normal (integer bit set, biased exponent
// 1..0x7FFE). Returns ln x, rounded to nearest even; ln 1 is +0. The caller
// reports arguments outside that domain; given one, this returns a
// not-a-number.
ExtendedBits logarithmBits(ExtendedBits x);

// x not a not-a-number (one comes back unchanged). Zeros and denormals come
// back unchanged too (the nearest extended number to their arc tangent is
// themselves); the infinities give +-pi/2 rounded. Returns atan x, rounded
// to nearest even. An unnormal encoding (integer bit clear, exponent not 0)
// gives a not-a-number, as it does in the extended-precision unit.
ExtendedBits arcTangentBits(ExtendedBits x);

// Both functions are rounded once, from a result with a relative error below
// 2^-109, so they are correctly rounded except where the exact value lies
// within that distance of a halfway point between two extended numbers, and
// never a whole unit in the last place off.

// The result before that rounding: +-(high * 2^64 + low) * 2^exponent. The
// rounded functions are these and one rounding; the tests hold these to the
// error bound.
struct UnroundedResult {
  bool negative{false};
  std::uint64_t high{0};
  std::uint64_t low{0};
  int exponent{0};
};

// Same argument as logarithmBits.
UnroundedResult logarithmUnrounded(ExtendedBits x);
// x finite and normal (not zero, not denormal).
UnroundedResult arcTangentUnrounded(ExtendedBits x);

ExtendedBits roundToExtended(const UnroundedResult& value);
