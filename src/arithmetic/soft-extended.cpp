// The software extended type: every operation forms its exact result (or
// enough of it, with a sticky bit for the rest) and rounds it once.
#include "arithmetic/soft-extended.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#include "arithmetic/wide-multiply.h"

namespace softflags {
namespace {
int word = 0;
}  // namespace
int raised() { return word; }
void clear() { word = 0; }
void raise(int flags) { word |= flags; }
}  // namespace softflags

namespace {

constexpr std::uint64_t kIntegerBit = 0x8000000000000000u;
constexpr std::uint64_t kQuietBit = 0x4000000000000000u;

// A finite non-zero value as sign, exponent and a significand with its
// integer bit set: significand * 2^(exponent - 63).
struct Unpacked {
  bool negative{false};
  int exponent{0};
  std::uint64_t significand{0};
};

Unpacked unpack(SoftExtended x) {
  const ExtendedBits b = x.bits();
  Unpacked u;
  u.negative = x.negative();
  if (x.biasedExponent() == 0) {
    // A denormal: the exponent of the smallest normal, no integer bit.
    const int shift = std::countl_zero(b.significand);
    u.significand = b.significand << shift;
    u.exponent = 1 - kExtendedBias - shift;
  } else {
    u.significand = b.significand;
    u.exponent = x.biasedExponent() - kExtendedBias;
  }
  return u;
}

SoftExtended pack(bool negative, int biasedExponent, std::uint64_t significand) {
  return SoftExtended::fromBits(
      {significand, static_cast<std::uint16_t>((negative ? 0x8000 : 0) | biasedExponent)});
}

SoftExtended zero(bool negative) { return pack(negative, 0, 0); }
SoftExtended infinity(bool negative) { return pack(negative, kExtendedMaxExponent, kIntegerBit); }

// What an invalid operation gives: the negative quiet not-a-number with
// only the quiet bit set.
SoftExtended invalid() {
  softflags::raise(softflags::kInvalid);
  return pack(true, kExtendedMaxExponent, kIntegerBit | kQuietBit);
}

bool isSignalling(SoftExtended x) { return x.isNaN() && (x.bits().significand & kQuietBit) == 0; }

SoftExtended quieted(SoftExtended x) {
  ExtendedBits b = x.bits();
  b.significand |= kQuietBit;
  return SoftExtended::fromBits(b);
}

// A not-a-number among the operands is passed on, made quiet: a quiet one
// before a signalling one, else the one of larger significand, else the
// positive one. A signalling operand raises invalid.
SoftExtended propagated(SoftExtended a, SoftExtended b) {
  const bool aSignals = isSignalling(a), bSignals = isSignalling(b);
  if (aSignals || bSignals) softflags::raise(softflags::kInvalid);
  if (!a.isNaN()) return quieted(b);
  if (!b.isNaN()) return quieted(a);
  if (aSignals != bSignals) return aSignals ? b : a;
  const std::uint64_t aSignificand = a.bits().significand | kQuietBit;
  const std::uint64_t bSignificand = b.bits().significand | kQuietBit;
  if (aSignificand != bSignificand) return quieted(aSignificand > bSignificand ? a : b);
  return quieted(a.negative() ? b : a);
}

// Shifts the 128-bit high:low right by count, folding every bit shifted
// out into the lowest bit, so that rounding still sees an inexact result.
void shiftRightSticky(std::uint64_t& high, std::uint64_t& low, int count) {
  if (count <= 0) return;
  if (count < 64) {
    const bool sticky = (low << (64 - count)) != 0;
    low = (high << (64 - count)) | (low >> count) | (sticky ? 1u : 0u);
    high >>= count;
  } else if (count == 64) {
    low = high | (low != 0 ? 1u : 0u);
    high = 0;
  } else if (count < 128) {
    const bool sticky = low != 0 || (high << (128 - count)) != 0;
    low = (high >> (count - 64)) | (sticky ? 1u : 0u);
    high = 0;
  } else {
    low = (high | low) != 0 ? 1u : 0u;
    high = 0;
  }
}

// The value (high + low/2^64) * 2^(exponent - 63), high with its top bit
// set, rounded once to nearest even: to a denormal below the normal range,
// to an infinity (raising overflow) above it.
SoftExtended roundAndPack(bool negative, int exponent, std::uint64_t high, std::uint64_t low) {
  int biased = exponent + kExtendedBias;
  if (biased < 1) {
    shiftRightSticky(high, low, 1 - biased);
    biased = 0;
  }
  const bool roundBit = (low >> 63) != 0;
  const bool sticky = (low << 1) != 0;
  if (roundBit && (sticky || (high & 1) != 0)) {
    ++high;
    if (high == 0) {
      high = kIntegerBit;
      ++biased;
    }
  }
  // A denormal that rounded up to the smallest normal.
  if (biased == 0 && (high & kIntegerBit) != 0) biased = 1;
  if (biased >= kExtendedMaxExponent) {
    softflags::raise(softflags::kOverflow);
    return infinity(negative);
  }
  return pack(negative, biased, high);
}

// The quotient of high:low by a divisor with its top bit set, when high is
// below the divisor: two steps of a 32-bit digit each, every estimate
// corrected by at most two.
std::uint64_t divideWide(std::uint64_t high, std::uint64_t low, std::uint64_t divisor,
                         std::uint64_t& remainder) {
  constexpr std::uint64_t kDigit = 1ull << 32;
  const std::uint64_t divisorHigh = divisor >> 32, divisorLow = divisor & 0xFFFFFFFFu;
  const std::uint64_t lowHigh = low >> 32, lowLow = low & 0xFFFFFFFFu;
  auto digit = [&](std::uint64_t top, std::uint64_t next) {
    std::uint64_t q = top / divisorHigh, r = top - q * divisorHigh;
    while (q >= kDigit || q * divisorLow > ((r << 32) | next)) {
      --q;
      r += divisorHigh;
      if (r >= kDigit) break;
    }
    return q;
  };
  const std::uint64_t q1 = digit(high, lowHigh);
  const std::uint64_t partial = (high << 32) + lowHigh - q1 * divisor;
  const std::uint64_t q0 = digit(partial, lowLow);
  remainder = (partial << 32) + lowLow - q0 * divisor;
  return (q1 << 32) | q0;
}

bool lessWide(WideProduct a, WideProduct b) {
  return a.high < b.high || (a.high == b.high && a.low < b.low);
}

// The largest r with r*r <= n, for n of 2^126 up to 2^128: a double
// estimate, one exact Newton correction and a final check by products.
std::uint64_t integerSquareRoot(WideProduct n) {
  const double estimate = std::sqrt(std::ldexp(static_cast<double>(n.high), 64) +
                                    static_cast<double>(n.low));
  std::uint64_t r = estimate >= 0x1p64 ? ~0ull : static_cast<std::uint64_t>(estimate);
  // The estimate is within some 2^12 of the root; (n - r*r)/(2r) takes it
  // to within one.
  const WideProduct square = multiplyWide(r, r);
  const bool below = lessWide(square, n);
  const WideProduct big = below ? n : square, small = below ? square : n;
  const std::uint64_t differenceLow = big.low - small.low;
  const std::uint64_t differenceHigh = big.high - small.high - (big.low < small.low ? 1 : 0);
  const double difference =
      std::ldexp(static_cast<double>(differenceHigh), 64) + static_cast<double>(differenceLow);
  const auto step = static_cast<std::int64_t>(std::llround(difference / (2.0 * static_cast<double>(r))));
  const auto change = static_cast<std::uint64_t>(step);
  if (!below) {
    r -= change;
  } else {
    // The root is below 2^64, so a step past it is at the top already.
    r = change > ~0ull - r ? ~0ull : r + change;
  }
  while (lessWide(n, multiplyWide(r, r))) --r;
  while (r != ~0ull && !lessWide(n, multiplyWide(r + 1, r + 1))) ++r;
  return r;
}

}  // namespace

namespace {

// A value of a narrower binary format, from its bits, exactly: a
// signalling not-a-number is made quiet and raises invalid, as the unit's
// load does.
SoftExtended widened(std::uint64_t bits, int fractionBits, int exponentBits) {
  const int bias = (1 << (exponentBits - 1)) - 1;
  const int maxExponent = (1 << exponentBits) - 1;
  const bool negative = ((bits >> (fractionBits + exponentBits)) & 1) != 0;
  const int exponent = static_cast<int>((bits >> fractionBits) & static_cast<std::uint64_t>(maxExponent));
  const std::uint64_t fraction = bits & ((1ull << fractionBits) - 1);
  const int toTop = 63 - fractionBits;
  if (exponent == maxExponent) {
    if (fraction == 0) return infinity(negative);
    std::uint64_t significand = kIntegerBit | (fraction << toTop);
    if ((significand & kQuietBit) == 0) {
      softflags::raise(softflags::kInvalid);
      significand |= kQuietBit;
    }
    return pack(negative, kExtendedMaxExponent, significand);
  }
  if (exponent == 0) {
    if (fraction == 0) return zero(negative);
    // A denormal of the narrower format is a normal extended number.
    const int top = 63 - std::countl_zero(fraction);
    return pack(negative, top - (bias - 1 + fractionBits) + kExtendedBias, fraction << (63 - top));
  }
  return pack(negative, exponent - bias + kExtendedBias, kIntegerBit | (fraction << toTop));
}

}  // namespace

SoftExtended SoftExtended::fromFloat(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return widened(bits, 23, 8);
}

namespace {

// One rounding, to nearest even, to a binary format of the given fraction
// width and exponent width: its bits, in the low bits of the result.
std::uint64_t narrowedBits(const SoftExtended& x, int fractionBits, int exponentBits,
                           bool& overflow) {
  const std::uint64_t significand = x.bits().significand;
  const int bias = (1 << (exponentBits - 1)) - 1;
  const int maxExponent = (1 << exponentBits) - 1;
  const std::uint64_t fractionMask = (1ull << fractionBits) - 1;
  const std::uint64_t exponentField = static_cast<std::uint64_t>(maxExponent) << fractionBits;
  std::uint64_t out = x.negative() ? 1ull << (fractionBits + exponentBits) : 0u;
  overflow = false;
  if (x.isNaN()) {
    // The top fraction bits, the quiet bit among them, as the unit keeps
    // them when it stores a not-a-number.
    out |= exponentField | (1ull << (fractionBits - 1)) |
           ((significand << 1) >> (64 - fractionBits));
  } else if (x.isInfinite()) {
    out |= exponentField;
  } else if (!x.isZeroOrDenormal()) {
    // An extended denormal lies far below the smallest denormal of either
    // narrower format and goes to a signed zero, as does anything too small.
    const int exponent = x.biasedExponent() - kExtendedBias + bias;
    const int keptShift = 63 - fractionBits;
    const int shift = exponent >= 1 ? keptShift : keptShift + (1 - exponent);
    std::uint64_t kept = 0;
    bool roundUp = false;
    if (shift < 64) {
      kept = significand >> shift;
      const std::uint64_t rest = significand & ((1ull << shift) - 1);
      const std::uint64_t half = 1ull << (shift - 1);
      roundUp = rest > half || (rest == half && (kept & 1) != 0);
    } else if (shift == 64) {
      roundUp = significand > kIntegerBit;
    }
    kept += roundUp ? 1 : 0;
    if (exponent >= 1) {
      // kept holds the integer bit; a carry past it moves up a binade.
      int e = exponent;
      if (kept >> (fractionBits + 1)) {
        kept >>= 1;
        ++e;
      }
      if (e >= maxExponent) {
        overflow = true;
        out |= exponentField;
      } else {
        out |= static_cast<std::uint64_t>(e) << fractionBits | (kept & fractionMask);
      }
    } else {
      // A denormal, or the smallest normal when rounding reaches it.
      out |= kept;
    }
  }
  return out;
}

}  // namespace

float SoftExtended::toFloat() const {
  bool overflow;
  const auto bits = static_cast<std::uint32_t>(narrowedBits(*this, 23, 8, overflow));
  if (isNaN() && (bits_.significand & kQuietBit) == 0) softflags::raise(softflags::kInvalid);
  if (overflow) softflags::raise(softflags::kOverflow);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

double SoftExtended::toDouble() const {
  bool overflow;
  const std::uint64_t bits = narrowedBits(*this, 52, 11, overflow);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

SoftExtended operator+(SoftExtended a, SoftExtended b) {
  if (a.isNaN() || b.isNaN()) return propagated(a, b);
  if (a.isInfinite()) {
    if (b.isInfinite() && a.negative() != b.negative()) return invalid();
    return a;
  }
  if (b.isInfinite()) return b;
  if (a.isZero() && b.isZero()) return zero(a.negative() && b.negative());
  if (a.isZero()) return b;
  if (b.isZero()) return a;
  Unpacked big = unpack(a), small = unpack(b);
  if (big.exponent < small.exponent ||
      (big.exponent == small.exponent && big.significand < small.significand))
    std::swap(big, small);
  std::uint64_t high = big.significand, low = 0;
  std::uint64_t smallHigh = small.significand, smallLow = 0;
  shiftRightSticky(smallHigh, smallLow, big.exponent - small.exponent);
  int exponent = big.exponent;
  if (big.negative == small.negative) {
    low += smallLow;
    const std::uint64_t carryLow = low < smallLow ? 1 : 0;
    const std::uint64_t before = high;
    high += smallHigh + carryLow;
    if (high < before || (high == before && (smallHigh | carryLow) != 0)) {
      // The sum reached 2^64: one place down, the carry as the top bit.
      shiftRightSticky(high, low, 1);
      high |= kIntegerBit;
      ++exponent;
    }
  } else {
    const std::uint64_t borrow = low < smallLow ? 1 : 0;
    low -= smallLow;
    high -= smallHigh + borrow;
    if (high == 0 && low == 0) return zero(false);
    const int shift = high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(low);
    if (shift >= 64) {
      high = low << (shift - 64);
      low = 0;
    } else if (shift > 0) {
      high = (high << shift) | (low >> (64 - shift));
      low <<= shift;
    }
    exponent -= shift;
  }
  return roundAndPack(big.negative, exponent, high, low);
}

SoftExtended operator-(SoftExtended a, SoftExtended b) {
  // The unit's subtraction passes on a not-a-number of the subtrahend with
  // its own sign, so the sign is changed only for numbers.
  return a + (b.isNaN() ? b : -b);
}

SoftExtended operator*(SoftExtended a, SoftExtended b) {
  if (a.isNaN() || b.isNaN()) return propagated(a, b);
  const bool negative = a.negative() != b.negative();
  if (a.isInfinite() || b.isInfinite()) {
    if (a.isZero() || b.isZero()) return invalid();
    return infinity(negative);
  }
  if (a.isZero() || b.isZero()) return zero(negative);
  const Unpacked x = unpack(a), y = unpack(b);
  WideProduct p = multiplyWide(x.significand, y.significand);
  int exponent = x.exponent + y.exponent + 1;
  if ((p.high & kIntegerBit) == 0) {
    p.high = (p.high << 1) | (p.low >> 63);
    p.low <<= 1;
    --exponent;
  }
  return roundAndPack(negative, exponent, p.high, p.low);
}

SoftExtended operator/(SoftExtended a, SoftExtended b) {
  if (a.isNaN() || b.isNaN()) return propagated(a, b);
  const bool negative = a.negative() != b.negative();
  if (a.isInfinite()) return b.isInfinite() ? invalid() : infinity(negative);
  if (b.isInfinite()) return zero(negative);
  if (b.isZero()) {
    if (a.isZero()) return invalid();
    softflags::raise(softflags::kDivideByZero);
    return infinity(negative);
  }
  if (a.isZero()) return zero(negative);
  const Unpacked x = unpack(a), y = unpack(b);
  std::uint64_t remainder;
  std::uint64_t high;
  int exponent;
  if (x.significand >= y.significand) {
    high = divideWide(x.significand >> 1, x.significand << 63, y.significand, remainder);
    exponent = x.exponent - y.exponent;
  } else {
    high = divideWide(x.significand, 0, y.significand, remainder);
    exponent = x.exponent - y.exponent - 1;
  }
  std::uint64_t rest;
  std::uint64_t low = divideWide(remainder, 0, y.significand, rest);
  if (rest != 0) low |= 1;
  return roundAndPack(negative, exponent, high, low);
}

SoftExtended SoftExtended::squareRoot() const {
  if (isNaN()) return propagated(*this, *this);
  if (isZero()) return *this;
  if (negative()) return invalid();
  if (isInfinite()) return *this;
  const Unpacked u = unpack(*this);
  // The root of n = significand * 2^63 or 2^64, whichever leaves an even
  // power of two outside, lies between 2^63 and 2^64.
  WideProduct n;
  int exponent;
  if ((u.exponent & 1) != 0) {
    n = {u.significand, 0};
    exponent = (u.exponent - 1) / 2;
  } else {
    n = {u.significand >> 1, u.significand << 63};
    exponent = u.exponent / 2;
  }
  const std::uint64_t root = integerSquareRoot(n);
  const WideProduct square = multiplyWide(root, root);
  const std::uint64_t restLow = n.low - square.low;
  const std::uint64_t restHigh = n.high - square.high - (n.low < square.low ? 1 : 0);
  // The root is never halfway between two integers: more than root left
  // over means above the half, anything left over means inexact.
  std::uint64_t low = 0;
  if (restHigh != 0 || restLow > root) {
    low = kIntegerBit | 1;
  } else if (restLow != 0) {
    low = 1;
  }
  return roundAndPack(false, exponent, root, low);
}

bool operator==(SoftExtended a, SoftExtended b) {
  if (a.isNaN() || b.isNaN()) return false;
  if (a.isZero() && b.isZero()) return true;
  return a.bits() == b.bits();
}

bool operator<(SoftExtended a, SoftExtended b) {
  if (a.isNaN() || b.isNaN()) return false;
  if (a.isZero() && b.isZero()) return false;
  if (a.negative() != b.negative()) return a.negative();
  const ExtendedBits x = a.bits(), y = b.bits();
  const bool magnitudeLess =
      (x.signExponent & 0x7FFF) < (y.signExponent & 0x7FFF) ||
      ((x.signExponent & 0x7FFF) == (y.signExponent & 0x7FFF) && x.significand < y.significand);
  const bool magnitudeEqual = x == y;
  return a.negative() ? !magnitudeLess && !magnitudeEqual : magnitudeLess;
}

SoftExtended softFromDouble(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return widened(bits, 52, 11);
}
