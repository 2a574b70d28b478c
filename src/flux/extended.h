// Checked extended-precision arithmetic of the hourly computation.
//
// Every operation is carried in 80-bit extended precision and checked as it
// is carried out: an invalid operation, a division by zero or an overflow
// ends the run at that operation with its floating-point report, so no faulty
// value is ever stored. Testing each result in the program itself, rather
// than trapping in the processor, behaves the same on every host.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "recio/report.h"

using Extended = long double;

namespace extended {

constexpr int kInvalid = 1;
constexpr int kDivideByZero = 3;
constexpr int kOverflow = 4;

// A signalling not-a-number stops the run when it is loaded, as the
// extended-precision unit does.
inline bool isSignalling(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return (bits & 0x7F800000u) == 0x7F800000u && (bits & 0x007FFFFFu) != 0 &&
         (bits & 0x00400000u) == 0;
}

inline Extended load(float value) {
  if (isSignalling(value)) raiseFloatingPointException(kInvalid);
  return static_cast<Extended>(value);
}

// The result r of an operation on a and b: a not-a-number made from numbers
// is invalid, an infinity made from finite numbers is an overflow. A finite
// result needs no more than one comparison; the rest is looked at only when
// the result is not finite.
[[gnu::noinline, gnu::cold]] Extended checkedNotFinite(Extended r, Extended a, Extended b);
[[gnu::noinline, gnu::cold]] Extended checkedQuotientNotFinite(Extended r, Extended a,
                                                                Extended b);

inline bool isFiniteValue(Extended r) { return std::fabs(r) <= LDBL_MAX; }

inline Extended checked(Extended r, Extended a, Extended b) {
  if (isFiniteValue(r)) [[likely]]
    return r;
  return checkedNotFinite(r, a, b);
}

inline Extended add(Extended a, Extended b) { return checked(a + b, a, b); }
inline Extended sub(Extended a, Extended b) { return checked(a - b, a, b); }
inline Extended mul(Extended a, Extended b) { return checked(a * b, a, b); }
// A division by zero of a finite non-zero number gives an infinity, so a
// finite quotient never needs the test for it.
inline Extended div(Extended a, Extended b) {
  Extended r = a / b;
  if (isFiniteValue(r)) [[likely]]
    return r;
  return checkedQuotientNotFinite(r, a, b);
}

// An ordered comparison of a not-a-number is an invalid operation.
inline bool less(Extended a, Extended b) {
  if (std::isnan(a) || std::isnan(b)) raiseFloatingPointException(kInvalid);
  return a < b;
}
inline bool equal(Extended a, Extended b) {
  if (std::isnan(a) || std::isnan(b)) raiseFloatingPointException(kInvalid);
  return a == b;
}

// Assignment to a 32-bit quantity: one rounding, to nearest; a finite value
// beyond the 32-bit range is an overflow.
inline float store(Extended value) {
  float stored = static_cast<float>(value);
  if (std::isinf(stored) && std::isfinite(value)) raiseFloatingPointException(kOverflow);
  return stored;
}

// The mathematical functions, in extended precision, with their domain
// reports. A denormal argument counts as zero.
Extended ln(Extended x);
Extended squareRoot(Extended x);
Extended arcTangent(Extended x);
Extended powerQuarter(Extended base);  // base ** 0.25

}  // namespace extended
