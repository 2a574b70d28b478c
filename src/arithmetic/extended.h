// Checked extended-precision arithmetic of the hourly computation.
//
// The computation is carried in the 80-bit extended format: in the host's
// own long double where that is the format (x86-64), in the software type
// everywhere else; both give the same bits. Every operation is checked as it
// is carried out: an invalid operation, a division by zero or an overflow
// ends the run at that operation with its floating-point report, so no
// faulty value is ever stored. Testing each result in the program itself,
// rather than trapping in the processor, behaves the same on every host.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "arithmetic/extended-bits.h"
#include "arithmetic/soft-extended.h"
#include "io/report.h"

// Whether this host's long double is the 80-bit extended format.
#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
#define TOWERFLUX_HARDWARE_EXTENDED_AVAILABLE 1
#else
#define TOWERFLUX_HARDWARE_EXTENDED_AVAILABLE 0
#endif

// The build chooses; without a choice the host's format is taken where it
// has one.
#ifndef TOWERFLUX_SOFT_EXTENDED
#define TOWERFLUX_SOFT_EXTENDED (!TOWERFLUX_HARDWARE_EXTENDED_AVAILABLE)
#endif
#if !TOWERFLUX_SOFT_EXTENDED && !TOWERFLUX_HARDWARE_EXTENDED_AVAILABLE
#error "the hardware extended type needs a long double with a 64-bit significand"
#endif

#if TOWERFLUX_SOFT_EXTENDED
using Extended = SoftExtended;
#else
using Extended = long double;
#endif

namespace extended {

constexpr int kInvalid = 1;
constexpr int kDivideByZero = 3;
constexpr int kOverflow = 4;

// What each carrier of the format offers, under one set of names.
inline bool isNaN(SoftExtended x) { return x.isNaN(); }
inline bool isInfinite(SoftExtended x) { return x.isInfinite(); }
inline bool isFiniteValue(SoftExtended x) { return x.isFinite(); }
inline bool isNegative(SoftExtended x) { return x.negative(); }
inline bool countsAsZero(SoftExtended x) { return x.isZeroOrDenormal(); }
inline SoftExtended rootOf(SoftExtended x) { return x.squareRoot(); }
inline float narrow(SoftExtended x) { return x.toFloat(); }
inline double narrowToDouble(SoftExtended x) { return x.toDouble(); }
inline ExtendedBits bitsOf(SoftExtended x) { return x.bits(); }

#if TOWERFLUX_HARDWARE_EXTENDED_AVAILABLE
inline bool isNaN(long double x) { return std::isnan(x); }
inline bool isInfinite(long double x) { return std::isinf(x); }
inline bool isFiniteValue(long double x) { return std::fabs(x) <= LDBL_MAX; }
inline bool isNegative(long double x) { return std::signbit(x); }
inline bool countsAsZero(long double x) { return x == 0 || std::fpclassify(x) == FP_SUBNORMAL; }
inline long double rootOf(long double x) { return sqrtl(x); }
inline float narrow(long double x) { return static_cast<float>(x); }
inline double narrowToDouble(long double x) { return static_cast<double>(x); }
// The ten bytes of the format, little-endian as x86-64 keeps them.
inline ExtendedBits bitsOf(long double x) {
  ExtendedBits b;
  unsigned char bytes[sizeof(long double)];
  std::memcpy(bytes, &x, sizeof bytes);
  std::memcpy(&b.significand, bytes, 8);
  std::memcpy(&b.signExponent, bytes + 8, 2);
  return b;
}
#endif

template <typename Value>
Value fromBits(ExtendedBits b) {
  if constexpr (std::is_same_v<Value, SoftExtended>) {
    return SoftExtended::fromBits(b);
  } else {
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &b.significand, 8);
    std::memcpy(bytes + 8, &b.signExponent, 2);
    long double x;
    std::memcpy(&x, bytes, sizeof x);
    return x;
  }
}

template <typename Value>
Value widen(float v) {
  if constexpr (std::is_same_v<Value, SoftExtended>) {
    return SoftExtended::fromFloat(v);
  } else {
    return v;
  }
}

// A signalling not-a-number stops the run when it is loaded, as the
// extended-precision unit does.
inline bool isSignalling(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return (bits & 0x7F800000u) == 0x7F800000u && (bits & 0x007FFFFFu) != 0 &&
         (bits & 0x00400000u) == 0;
}

template <typename Value>
Value load(float value) {
  if (isSignalling(value)) raiseFloatingPointException(kInvalid);
  return widen<Value>(value);
}

// The result r of an operation on a and b: a not-a-number made from numbers
// is invalid, an infinity made from finite numbers is an overflow. A finite
// result needs no more than one comparison; the rest is looked at only when
// the result is not finite.
template <typename Value>
[[gnu::noinline, gnu::cold]] Value checkedNotFinite(Value r, Value a, Value b) {
  if (isNaN(r)) {
    if (!isNaN(a) && !isNaN(b)) raiseFloatingPointException(kInvalid);
  } else if (isInfinite(r) && isFiniteValue(a) && isFiniteValue(b)) {
    raiseFloatingPointException(kOverflow);
  }
  return r;
}

template <typename Value>
Value checked(Value r, Value a, Value b) {
  if (isFiniteValue(r)) [[likely]]
    return r;
  return checkedNotFinite(r, a, b);
}

template <typename Value>
Value add(Value a, Value b) { return checked(a + b, a, b); }
template <typename Value>
Value sub(Value a, Value b) { return checked(a - b, a, b); }
template <typename Value>
Value mul(Value a, Value b) { return checked(a * b, a, b); }
// A division by zero of a finite non-zero number gives an infinity, so a
// finite quotient never needs the test for it.
template <typename Value>
Value div(Value a, Value b) {
  Value r = a / b;
  if (isFiniteValue(r)) [[likely]]
    return r;
  if (b == Value{0} && isFiniteValue(a) && !(a == Value{0}))
    raiseFloatingPointException(kDivideByZero);
  return checkedNotFinite(r, a, b);
}

// An ordered comparison of a not-a-number is an invalid operation.
template <typename Value>
bool less(Value a, Value b) {
  if (isNaN(a) || isNaN(b)) raiseFloatingPointException(kInvalid);
  return a < b;
}
template <typename Value>
bool equal(Value a, Value b) {
  if (isNaN(a) || isNaN(b)) raiseFloatingPointException(kInvalid);
  return a == b;
}

// Assignment to a 32-bit quantity: one rounding, to nearest; a finite value
// beyond the 32-bit range is an overflow.
template <typename Value>
float store(Value value) {
  float stored = narrow(value);
  if (std::isinf(stored) && isFiniteValue(value)) raiseFloatingPointException(kOverflow);
  return stored;
}

// A positive number that is neither a denormal nor an infinity: the plain
// domain of the logarithm and the roots.
template <typename Value>
bool isPlainPositive(Value x) {
  return isFiniteValue(x) && !isNaN(x) && !countsAsZero(x) && !isNegative(x);
}

// The functions on their plain domain, with no report: the natural
// logarithm of a plain positive number, the arc tangent of any number but
// a not-a-number.
template <typename Value>
Value lnOf(Value x);
template <typename Value>
Value arcTangentOf(Value x);

// The mathematical functions, in extended precision, with their domain
// reports. A denormal argument counts as zero.
template <typename Value>
Value ln(Value x) {
  if (isNaN(x)) raiseMathFailure("log", 1);
  if (isInfinite(x)) raiseMathFailure("log", isNegative(x) ? 1 : 3);
  if (countsAsZero(x)) raiseMathFailure("log", 2);
  if (isNegative(x)) raiseMathFailure("log", 1);
  return lnOf(x);
}

template <typename Value>
Value squareRoot(Value x) {
  if (isNaN(x)) raiseMathFailure("sqrt", 1);
  if (isInfinite(x)) raiseMathFailure("sqrt", isNegative(x) ? 1 : 3);
  if (countsAsZero(x)) return Value{0};
  if (isNegative(x)) raiseMathFailure("sqrt", 1);
  return rootOf(x);
}

template <typename Value>
Value arcTangent(Value x) {
  if (isNaN(x)) raiseMathFailure("atan", 1);
  if (x == Value{0}) return x;
  return arcTangentOf(x);
}

// The fourth root as two square roots: the square root is correctly rounded
// on every host, where the exponential and logarithm of the power form are
// not, and it is several times faster. Both forms agree on the stored 32-bit
// results (a test compares them over a large sample).
template <typename Value>
Value powerQuarter(Value base) {
  if (isNaN(base)) raiseMathFailure("** ", 1);
  if (countsAsZero(base)) return Value{0};
  if (isNegative(base)) raiseMathFailure("** ", 1);
  return rootOf(rootOf(base));
}

}  // namespace extended
