// The natural logarithm and the arc tangent of extended numbers, in 128-bit
// fixed point built from 64-bit integer operations.
#include "arithmetic/extended-functions.h"

#include <array>
#include <bit>

#include "arithmetic/extended-function-tables.h"
#include "arithmetic/wide-multiply.h"

// How the error stays below 2^-109, relative to the exact value. Products of
// 128-bit numbers are truncated (by under 2 units of their last place). Each
// series is cut where the terms left out are below the first of them: they
// alternate, or for the other sign shrink by a ratio below 2^-8.
//
// Logarithm. x = m * 2^e with m in [1, 2); the interval i nearest m gives the
// 24-bit factor c (m near 2 is taken as m/2 with e + 1, so x just below 1 has
// e = 0 too), and r = m*c - 1 is exact, |r| <= 2^-9 + 2^-23.
// ln x = e*ln 2 - ln c + r*Q(r), Q(r) = ln(1 + r)/r = sum (-r)^k/(k + 1) to
// k = 11: left out, below |r|^12/13 < 2^-111.6. In Horner's scheme at scale
// 2^-127 each step truncates by under 2^-126 and earlier errors shrink by |r|
// (the terms from k = 6 on, in 64 bits, add 2^-115), so Q is off by under
// 2^-111.5.
// - Within 2^-9 of 1 (e = 0, c = 1) r = rho/2^64 with rho < 2^56, and
//   r - r^2/2 is formed exactly; r^3*Q2(r), Q2 the same series from 1/3, is
//   added below it. The terms left out (2^-111.6 of the result), the
//   truncations (under 2^-120 of r^3), the alignment and the last bit set
//   (2^-126 each) keep the relative error below 2^-111.
// - Elsewhere |ln x| >= 2^-10, with |r| <= 2 |ln x|, and the sum is formed in
//   fixed point at scale 2^-F, F = 127 less the bits of |e|, which holds
//   (|e| + 1) ln 2. The table value (off by 2^-129), e*ln 2 (by |e| 2^-129),
//   r*Q (by 2^-111.5 |r|) and the three alignments to 2^-F (a unit each) keep
//   the relative error below 2^-110.
//
// Arc tangent. Odd, so t = |x|. P(v) = atan(y)/y = sum (-v)^k/(2k + 1) with
// v = y^2, to k = 5: for v <= 2^-17.9 the terms left out are below
// v^6/13 < 2^-111.7, the Horner truncations under 6 * 2^-126.
// - Below 2^-9 atan t = t*P(t^2), relative error below 2^-111.5.
// - Otherwise atan t is the angle of the point (1, t), or pi/2 less that of
//   (t, 1) for t > 1. Turning the point by -atan(j/256), j the step nearest
//   its slope, multiplies it as a complex number by 1 - i j/256: exact
//   integer products, which leave the slope u' = Y'/X' with
//   |u'| <= 2^-9 + 2^-22. Y'/X' takes a reciprocal refined by two Newton
//   steps from a 30-bit start (relative error e' <= e^2 + 2^-122, so below
//   2^-119.6 at the end), and atan u' = u'*P(u'^2) is off by under 2^-111 of
//   itself, 2^-120 absolute.
//   The table angle (2^-129), pi/2 (2^-128) and the alignments to scale
//   2^-127 add under 2^-125, against a result above 2^-9.1: a relative error
//   below 2^-115.
//
// So the rounded result is correct except where the exact value lies within
// 2^-109 of a halfway point between extended numbers, and always within
// 1/2 + 2^-45 of a unit in the last place.

namespace {

struct U128 {
  std::uint64_t high{0};
  std::uint64_t low{0};
};

constexpr U128 toU128(WideFraction f) { return {f.high, f.low}; }

constexpr U128 add(U128 a, U128 b) {
  U128 r{a.high + b.high, a.low + b.low};
  r.high += r.low < a.low ? 1 : 0;
  return r;
}

constexpr U128 subtract(U128 a, U128 b) {
  U128 r{a.high - b.high, a.low - b.low};
  r.high -= a.low < b.low ? 1 : 0;
  return r;
}

constexpr U128 negate(U128 a) { return subtract(U128{}, a); }
constexpr bool isNegative(U128 a) { return (a.high >> 63) != 0; }
constexpr bool isZero(U128 a) { return (a.high | a.low) == 0; }

constexpr U128 shiftRight(U128 a, int n) {
  if (n <= 0) return a;
  if (n >= 128) return {};
  if (n >= 64) return {0, a.high >> (n - 64)};
  return {a.high >> n, (a.low >> n) | (a.high << (64 - n))};
}

constexpr U128 shiftLeft(U128 a, int n) {
  if (n <= 0) return a;
  if (n >= 128) return {};
  if (n >= 64) return {a.low << (n - 64), 0};
  return {(a.high << n) | (a.low >> (64 - n)), a.low << n};
}

int leadingZeros(U128 a) {
  return a.high != 0 ? std::countl_zero(a.high) : 64 + std::countl_zero(a.low);
}

// floor(a*b / 2^128), less 1 at most: the product of the low words and the
// low half of the middle column are left out.
constexpr U128 multiplyHigh(U128 a, U128 b) {
  const WideProduct highHigh = multiplyWide(a.high, b.high);
  const WideProduct highLow = multiplyWide(a.high, b.low);
  const WideProduct lowHigh = multiplyWide(a.low, b.high);
  const std::uint64_t middle = highLow.low + lowHigh.low;
  U128 r{highHigh.high, highHigh.low};
  r = add(r, U128{0, highLow.high});
  r = add(r, U128{0, lowHigh.high});
  return add(r, U128{0, middle < highLow.low ? 1u : 0u});
}

// floor(2^127 / d) by 32-bit long division, for the series coefficients.
constexpr U128 halfUnitOver(std::uint32_t d) {
  const std::uint32_t digits[4] = {0x80000000u, 0, 0, 0};
  std::uint64_t remainder = 0;
  std::uint64_t quotient[4] = {};
  for (int k = 0; k < 4; ++k) {
    const std::uint64_t current = (remainder << 32) | digits[k];
    quotient[k] = current / d;
    remainder = current % d;
  }
  return {(quotient[0] << 32) | quotient[1], (quotient[2] << 32) | quotient[3]};
}

// Coefficients at scale 2^-127: ln(1 + r)/r = sum (-r)^k/(k + 1), and
// atan(y)/y = sum (-y^2)^k/(2k + 1).
constexpr int kLogarithmSeriesTerms = 12;
constexpr int kArcTangentSeriesTerms = 6;

constexpr std::array<U128, kLogarithmSeriesTerms> kLogarithmSeries = [] {
  std::array<U128, kLogarithmSeriesTerms> c{};
  for (int k = 0; k < kLogarithmSeriesTerms; ++k) c[k] = halfUnitOver(k + 1);
  return c;
}();

constexpr std::array<U128, kArcTangentSeriesTerms> kArcTangentSeries = [] {
  std::array<U128, kArcTangentSeriesTerms> c{};
  for (int k = 0; k < kArcTangentSeriesTerms; ++k) c[k] = halfUnitOver(2 * k + 1);
  return c;
}();

// The terms from k = 6 on weigh |r|^6 < 2^-53 of the first, so they are
// summed in 64-bit fixed point (scale 2^-64, |r| at 2^-72), off by under
// 2^-62 of their own size: 2^-115 of the result.
constexpr int kLogarithmShortTerms = 6;

constexpr std::array<std::uint64_t, kLogarithmSeriesTerms> kLogarithmShortSeries = [] {
  std::array<std::uint64_t, kLogarithmSeriesTerms> c{};
  for (int k = 0; k < kLogarithmSeriesTerms; ++k) c[k] = ~std::uint64_t{0} / (k + 1);
  return c;
}();

// sum over k >= first of (-r)^(k - first)/(k + 1) at scale 2^-127, from |r|
// at scale 2^-128: ln(1 + r)/r for first = 0. For r > 0 the series
// alternates; every partial Horner value stays positive, as each
// coefficient outweighs |r| times the next value.
U128 logarithmSeries(U128 magnitude, bool negative, int first) {
  const std::uint64_t shortMagnitude = magnitude.high << 8 | magnitude.low >> 56;
  std::uint64_t tail = kLogarithmShortSeries[kLogarithmSeriesTerms - 1];
  for (int k = kLogarithmSeriesTerms - 2; k >= kLogarithmShortTerms; --k) {
    const std::uint64_t step = multiplyWide(shortMagnitude, tail).high >> 8;
    tail = negative ? kLogarithmShortSeries[k] + step : kLogarithmShortSeries[k] - step;
  }
  U128 q{tail >> 1, tail << 63};
  for (int k = kLogarithmShortTerms - 1; k >= first; --k) {
    const U128 step = multiplyHigh(magnitude, q);
    q = negative ? add(kLogarithmSeries[k], step) : subtract(kLogarithmSeries[k], step);
  }
  return q;
}

// atan(y)/y at scale 2^-127 from v = y^2 at scale 2^-128, v < 2^-17.
U128 arcTangentSeries(U128 v) {
  U128 q = kArcTangentSeries[kArcTangentSeriesTerms - 1];
  for (int k = kArcTangentSeriesTerms - 2; k >= 0; --k)
    q = subtract(kArcTangentSeries[k], multiplyHigh(v, q));
  return q;
}

// 1/d for d = n/2^128 in [1/2, 1), n with its top bit set, at scale 2^-126.
// A 64-bit division gives 30 bits; each Newton step r += r*(1 - d*r)
// doubles them.
U128 reciprocal(U128 n) {
  const std::uint64_t top = n.high >> 32;
  U128 r{(~std::uint64_t{0} / top) << 30, 0};
  for (int step = 0; step < 2; ++step) {
    U128 shortfall = subtract(U128{std::uint64_t{1} << 62, 0}, multiplyHigh(n, r));
    const bool over = isNegative(shortfall);
    if (over) shortfall = negate(shortfall);
    // |1 - d*r| < 2^-29, so two more bits of it fit before the product.
    const U128 correction = multiplyHigh(r, shiftLeft(shortfall, 2));
    r = over ? subtract(r, correction) : add(r, correction);
  }
  return r;
}

// m * 2^exponent, m normalized (top bit set) unless the value is zero.
struct Wide {
  U128 m;
  int exponent{0};
};

Wide normalized(U128 m, int exponent) {
  if (isZero(m)) return {m, 0};
  const int z = leadingZeros(m);
  return {shiftLeft(m, z), exponent - z};
}

// numerator/denominator, both positive, as a normalized wide number.
Wide quotient(U128 numerator, U128 denominator) {
  const int zn = leadingZeros(numerator), zd = leadingZeros(denominator);
  const U128 q = multiplyHigh(shiftLeft(numerator, zn), reciprocal(shiftLeft(denominator, zd)));
  return normalized(q, zd - zn - 126);
}

// The value m * 2^exponent in fixed point at scale 2^-scale (truncated).
U128 toFixed(Wide w, int scale) { return shiftRight(w.m, -(w.exponent + scale)); }

// atan y = y * P(y^2) for |y| < 2^-8.9, as a wide number.
Wide smallArcTangent(Wide y) {
  // y^2 = (m^2 / 2^128) * 2^(2 exponent + 128); at scale 2^-128 that is the
  // high product shifted by -(2 exponent + 256).
  const U128 square = shiftRight(multiplyHigh(y.m, y.m), -(2 * y.exponent + 256));
  const U128 p = arcTangentSeries(square);
  return normalized(multiplyHigh(y.m, p), y.exponent + 1);
}

// ln(1 + r) for x within 2^-9 of 1, where r = +-rho/2^64 exactly (rho below
// 2^56; r is given at scale 2^-128). Such arguments come with structure: for
// x = 1 - k/2^64 with small k, r - r^2/2 falls on or next to a halfway
// point between extended numbers and only the next terms decide the
// rounding. So r - r^2/2 is formed exactly, and r^3*Q2(r), Q2 the series
// from its term 1/3, is added below it with its own relative error; the
// lowest bit is set to record that the exact value lies strictly beyond
// the bits kept, as it is never an extended number.
UnroundedResult logarithmNearOne(U128 r, bool negative) {
  if (isZero(r)) return {};
  const std::uint64_t rho = r.high;
  // |ln(1 + r)| = |r| -+ r^2/2 + |r^3 Q2|: the square adds for r < 0.
  const WideProduct square = multiplyWide(rho, rho);
  const U128 first = shiftLeft(U128{0, rho}, 65);  // at scale 2^-129
  U128 exact = negative ? add(first, U128{square.high, square.low})
                        : subtract(first, U128{square.high, square.low});
  const int z = leadingZeros(exact) - 1;  // a spare bit for the rest
  exact = shiftLeft(exact, z);
  const int scale = 129 + z;
  const Wide rn = normalized(r, -128);
  const Wide squared = normalized(multiplyHigh(rn.m, rn.m), 2 * rn.exponent + 128);
  const Wide cube = normalized(multiplyHigh(squared.m, rn.m), squared.exponent + rn.exponent + 128);
  const Wide rest = normalized(multiplyHigh(cube.m, logarithmSeries(r, negative, 2)),
                               cube.exponent + 1);
  U128 sum = add(exact, toFixed(rest, scale));
  sum.low |= 1;
  return {negative, sum.high, sum.low, -scale};
}

}  // namespace

ExtendedBits roundToExtended(const UnroundedResult& value) {
  const std::uint16_t sign = value.negative ? 0x8000u : 0u;
  U128 m{value.high, value.low};
  if (isZero(m)) return {0, sign};
  const int z = leadingZeros(m);
  m = shiftLeft(m, z);
  int exponent = value.exponent + 127 - z;
  std::uint64_t significand = m.high;
  const std::uint64_t half = std::uint64_t{1} << 63;
  if (m.low > half || (m.low == half && (significand & 1) != 0)) {
    if (++significand == 0) {
      significand = half;
      ++exponent;
    }
  }
  return {significand, static_cast<std::uint16_t>(sign | (exponent + kExtendedBias))};
}

UnroundedResult logarithmUnrounded(ExtendedBits x) {
  int exponent = (x.signExponent & 0x7FFF) - kExtendedBias;
  const std::uint64_t significand = x.significand;
  // The interval nearest m: i = round((m - 1) * 256), 0..256.
  const int i = static_cast<int>(((significand >> 54) - 511) >> 1);
  std::uint64_t factor = std::uint64_t{1} << (kLogarithmFactorBits - 1);
  U128 logOfInverse;
  if (i == kLogarithmIntervals) {
    ++exponent;  // m/2, just below 1
  } else {
    factor = logarithmFactor(i);
    logOfInverse = toU128(kLogarithmOfFactorInverse[i]);
  }
  // m*c - 1 at scale 2^-87 (63 + 24 fractional bits), then at 2^-128.
  const WideProduct product = multiplyWide(significand, factor);
  U128 r = subtract(U128{product.high, product.low}, U128{std::uint64_t{1} << 23, 0});
  const bool rNegative = isNegative(r);
  if (rNegative) r = negate(r);
  r = shiftLeft(r, 41);
  if (exponent == 0 && isZero(logOfInverse)) return logarithmNearOne(r, rNegative);
  // r*Q(r) with its own exponent, so that a small r keeps its bits.
  Wide rq{};
  if (!isZero(r)) {
    const Wide rn = normalized(r, -128);
    rq = normalized(multiplyHigh(rn.m, logarithmSeries(r, rNegative, 0)), rn.exponent + 1);
  }
  const std::uint64_t exponentMagnitude = exponent < 0 ? -static_cast<std::int64_t>(exponent) : exponent;
  const int integerBits = std::bit_width(exponentMagnitude);
  const int scale = 127 - integerBits;
  // |e| * ln 2: 192 bits at scale 2^-128, cut to 2^-scale.
  const WideProduct highPart = multiplyWide(kLn2.high, exponentMagnitude);
  const WideProduct lowPart = multiplyWide(kLn2.low, exponentMagnitude);
  U128 top{highPart.high, highPart.low};
  top = add(top, U128{0, lowPart.high});
  const int cut = 128 - scale;  // 1..16
  const U128 multipleOfLn2{(top.high << (64 - cut)) | (top.low >> cut),
                           (top.low << (64 - cut)) | (lowPart.low >> cut)};
  U128 sum = shiftRight(logOfInverse, cut);
  sum = exponent < 0 ? subtract(sum, multipleOfLn2) : add(sum, multipleOfLn2);
  const U128 rqFixed = isZero(rq.m) ? U128{} : toFixed(rq, scale);
  sum = rNegative ? subtract(sum, rqFixed) : add(sum, rqFixed);
  const bool negative = isNegative(sum);
  if (negative) sum = negate(sum);
  return {negative, sum.high, sum.low, -scale};
}

UnroundedResult arcTangentUnrounded(ExtendedBits x) {
  const bool negative = (x.signExponent & 0x8000u) != 0;
  const int exponent = (x.signExponent & 0x7FFF) - kExtendedBias;
  const std::uint64_t significand = x.significand;
  const U128 t{significand, 0};  // t = this * 2^(exponent - 127)
  if (exponent <= -10) {
    const Wide result = smallArcTangent(Wide{t, exponent - 127});
    return {negative, result.m.high, result.m.low, result.exponent};
  }
  const std::uint64_t one = std::uint64_t{1} << 63;
  const bool inverted = exponent > 0 || (exponent == 0 && significand != one);
  // The point (X, Y) at scale 2^-126, turned by the step j; for a large t
  // with j = 0 the slope 1/t is divided out directly.
  int step;
  U128 xTurned, yTurned;
  bool yNegative = false;
  Wide slope{};
  if (!inverted) {
    // j = round(256 t), 1..256, from the bits of t.
    step = static_cast<int>(((significand >> (54 - exponent)) + 1) >> 1);
    const WideProduct jt = multiplyWide(significand, static_cast<std::uint64_t>(step));
    xTurned = add(U128{std::uint64_t{1} << 62, 0},
                  shiftLeft(U128{jt.high, jt.low}, 55 + exponent));
    const U128 y = shiftLeft(U128{0, significand}, 63 + exponent);
    const U128 turn = shiftLeft(U128{0, static_cast<std::uint64_t>(step)}, 118);
    yNegative = subtract(y, turn).high >> 63;
    yTurned = yNegative ? subtract(turn, y) : subtract(y, turn);
  } else {
    // j = round(256/t) from a 64-bit division good to 2^-30.
    step = 0;
    if (exponent < 9) {
      const std::uint64_t inverse = (std::uint64_t{1} << 63) / (significand >> 32);
      step = static_cast<int>(((inverse >> (23 + exponent)) + 1) >> 1);
    }
    const U128 xPoint = shiftLeft(U128{0, significand}, 63);
    if (step == 0) {
      slope = quotient(U128{one, 0}, xPoint);
      slope.exponent += 126 - 127 - exponent;
    } else {
      const WideProduct jt = multiplyWide(significand, static_cast<std::uint64_t>(step));
      xTurned = add(xPoint, shiftLeft(U128{0, static_cast<std::uint64_t>(step)}, 118 - exponent));
      const U128 y = shiftLeft(U128{0, 1}, 126 - exponent);
      const U128 turn = shiftLeft(U128{jt.high, jt.low}, 55);
      yNegative = subtract(y, turn).high >> 63;
      yTurned = yNegative ? subtract(turn, y) : subtract(y, turn);
    }
  }
  if (step != 0 && !isZero(yTurned)) slope = quotient(yTurned, xTurned);
  const U128 small = isZero(slope.m) ? U128{} : toFixed(smallArcTangent(slope), 127);
  U128 angle = shiftRight(toU128(kArcTangentOfStep[step]), 1);
  angle = yNegative ? subtract(angle, small) : add(angle, small);
  if (inverted) angle = subtract(toU128(kArcTangentOfStep[kArcTangentSteps]), angle);
  return {negative, angle.high, angle.low, -127};
}

// What the extended-precision unit gives for an invalid operation.
constexpr ExtendedBits kNotANumber{0xC000000000000000u, 0xFFFF};

ExtendedBits logarithmBits(ExtendedBits x) {
  const int biased = x.signExponent;  // the sign bit too: negative is out
  if (biased == 0 || biased >= kExtendedMaxExponent || (x.significand >> 63) == 0)
    return kNotANumber;
  return roundToExtended(logarithmUnrounded(x));
}

ExtendedBits arcTangentBits(ExtendedBits x) {
  const int biased = x.signExponent & 0x7FFF;
  if (biased == 0) return x;
  if ((x.significand >> 63) == 0) return kNotANumber;  // an unnormal encoding
  if (biased == kExtendedMaxExponent) {
    if (x.significand != std::uint64_t{1} << 63) return x;  // not-a-number
    const WideFraction halfPi = kArcTangentOfStep[kArcTangentSteps];
    return roundToExtended({(x.signExponent & 0x8000u) != 0, halfPi.high, halfPi.low, -127});
  }
  return roundToExtended(arcTangentUnrounded(x));
}
