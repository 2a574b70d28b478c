// The hour in double precision with a running bound on its distance from
// the extended computation: a fast pass that either gives exactly the
// stored values of the extended computation or says it cannot.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "arithmetic/bit-cast.h"

// A value of the fast pass: a double and a bound on its distance from the
// extended value V the exact computation holds at the same point of the
// hour, relative to the double: |V - value| <= relative * |value|. A value
// of bound 0 is V itself, the sign of a zero included. (A zero with a
// bound only comes of a sum that cancels or a function at its zero; its
// bound is then infinite or not a number, and no use of it is accepted.)
struct BoundedDouble {
  double value{0.0};
  double relative{0.0};
};

// A value the pass is in doubt about, kept for later use: every operation
// and store of the pass refuses a not-a-number value or bound.
inline constexpr BoundedDouble kDoubtfulTerm{std::numeric_limits<double>::quiet_NaN(),
                                             std::numeric_limits<double>::quiet_NaN()};

// The sources of error the bound counts, as relative sizes. The program
// takes kFullErrorTerms; the tests take others, to see a bound that leaves
// a source out give hours that differ from the exact computation.
struct ErrorTerms {
  double doubleRounding;     // one double rounding
  double extendedRounding;   // one extended rounding
  double functionRelative;   // the host's double log and atan
  double functionAbsolute;   // the same, near a zero of the function
  double extendedFunction;   // the extended log and atan
  double inflation;          // the rounding of the bound's own arithmetic
};

// Why each term is as large as it is:
// - doubleRounding 2^-53: a double result r rounded to nearest is within
//   2^-53 |r| of its exact value, and within 2^-53 of it relative to the
//   exact value (in the normal range).
// - extendedRounding 2^-63: the extended rounding of the same operation is
//   within 2^-64 relative; taken twice that, which also covers the
//   propagated part it rounds.
// - functionRelative, with functionAbsolute 2^-60 for a result next to
//   zero, both against the value returned: glibc's double log and atan on
//   x86-64 and aarch64 are listed with known errors of at most one unit in
//   the last place (2^-52 relative); with glibc the bound assumed is four
//   units (2^-50). MinGW-w64's runtime and the others state no bound, so
//   there it is 2^12 units (2^-40), far beyond any plausible error. A wide
//   bound only sends more hours to the exact computation.
// - extendedFunction 2^-62: the extended log and atan are never a whole unit
//   in the last place (2^-63 relative) off; taken twice that.
// - inflation 1 + 2^-48: each bound takes at most twelve operations on
//   non-negative doubles, each rounded to nearest (at most 2^-53 relative),
//   so the computed bound is at least (1 - 2^-53)^12 of the one the formula
//   states; the factor covers that and the small quotients
//   (1 + 2^-64)/(1 - 2^-53) the derivations below leave out. (A bound over
//   |r| is taken as a product with 1/|r|, one rounding more, which keeps the
//   division off the chain from one bound to the next.)
#if defined(__GLIBC__)
inline constexpr double kHostFunctionError = 0x1p-50;
#else
inline constexpr double kHostFunctionError = 0x1p-40;
#endif
inline constexpr ErrorTerms kFullErrorTerms{
    0x1p-53, 0x1p-63, kHostFunctionError, 0x1p-60, 0x1p-62, 1.0 + 0x1p-48};

// The bound takes every double operation as rounded once, to double. Where
// the compiler evaluates double expressions in a wider format (the x87 unit
// of 32-bit x86), that does not hold, and the hour goes straight to the
// exact computation.
inline constexpr bool kDoublePassHolds = FLT_EVAL_METHOD == 0;

// The bounded arithmetic of the hour.
//
// Every named quantity is a stored 32-bit float: loading it gives its value
// exactly, bound 0, in double and in extended alike. Write u and w for the
// double and extended roundings, and A = a(1 + α), |α| <= ρa, for the
// extended value of an operand a of bound ρa. The exact result x of the
// doubles is rounded to r = x(1 + ε), |ε| <= u; the exact result X of the
// extended values to R = X(1 + η), |η| <= w. Then
//   a · b:   X = x(1 + γ), |γ| <= ρa + ρb + ρa ρb, so
//            |R - r| <= |x| (|γ| + u + w (1 + |γ|)): the bound is
//            ρa + ρb + ρa ρb + u + w, inflated.
//            A product by a power of two is exact in both: bound ρb.
//   a / b:   |γ| <= (ρa + ρb)/(1 - ρb), at most (ρa + ρb)(1 + 2^-9) with
//            ρb <= 2^-10; then as for a product. A quotient by a power of
//            two is exact in both, bound ρa; so are the exact products and
//            quotients of exact operands, bound 0.
//   a ± b:   |X - x| <= |a| ρa + |b| ρb = E, and
//            |R - r| <= |r - x| + |x - X| + |X - R| <= u|r| + E + w|X|:
//            the bound is E/|r| + u + w, inflated. A sum of exact operands
//            whose rounding error, found without rounding (two-sum), is
//            zero is exact in both, bound 0.
//   sqrt a:  sqrt(1 + α) - 1 is at most |α|/(1 + sqrt(1 - 2^-10)) <=
//            ρa (1 + 2^-9)/2 with ρa <= 2^-10; then as for a product.
//   ln a:    |ln A - ln a| = |ln(1 + α)| <= ρa (1 + 2^-9) with ρa <= 2^-10;
//   atan a:  |atan A - atan a| <= |A - a| <= ρa |a|;
//            for both, to that propagated distance p the host's error
//            (functionRelative |r| + functionAbsolute) is added, and the
//            extended function's error relative to its result, itself
//            within |r| + p + the host's error: the sum over |r|.
// A zero product or quotient of a zero is that zero in both (the other
// operand's sign is known when its bound is below 1).
//
// A store accepts the double v of bound ρ only when every value within
// ρ|v| of it rounds to the same 32-bit float f: |v - f| + ρ|v| (v - f is
// exact) must stay below half the distance from f to its neighbour on v's
// side. Then the extended value, inside that interval, rounds to f too.
// A value of bound 0 is the extended value itself, and the store rounds it
// as the extended store does, a value halfway between two floats included
// (the mean of two stored floats is often one).
//
// Anything else is doubtful, and the hour goes to the exact computation,
// which then gives every value and raises every report. Each condition
// under which an extended operation can fail, or a relative bound would not
// hold, is tested where it arises: a load of a not-a-number or an infinity,
// a divisor or a logarithm's or root's argument that is not finite and
// positive (a divisor nonzero) with a bound of at most 2^-10, a product or
// quotient that is not a finite normal double (an underflow, whose error is
// not relative), an arc tangent of a value that is not finite, a comparison
// the bound cannot decide, a store outside the normal 32-bit range or whose
// bound reaches the edge of its interval. A sum that overflows, or cancels
// to zero with a bound, carries an infinity or a not-a-number in its value
// or bound, and every use of it fails one of those tests. The pass itself
// never raises a report: once doubtful, what it computes is never used.
// The two rare tests of the bounded arithmetic, kept out of its operations
// so that they stay small enough to be taken in line.
//   Whether r is a / b exactly.
bool isExactQuotient(double a, double b, double r);
//   Whether a product or quotient r of a and b that is zero, denormal or not
// finite is an exact zero, the same in both.
bool isExactZero(double r, BoundedDouble a, BoundedDouble b);

// The host library's double logarithm and arc tangent.
struct HostFunctions {
  static double ln(double x) { return std::log(x); }
  static double arcTangent(double x) { return std::atan(x); }
};

template <ErrorTerms kTerms = kFullErrorTerms, typename Host = HostFunctions>
struct BoundedArithmetic {
  using Value = BoundedDouble;
  bool doubtful{false};

  static constexpr double kRoundings = kTerms.doubleRounding + kTerms.extendedRounding;
  static constexpr double kLargestBound = 0x1p-10;
  static constexpr double kDivisionSlack = 1.0 + 0x1p-9;
  static constexpr double kRootSlack = (1.0 + 0x1p-9) / 2;
  static constexpr double kLargest = 0x1.fffffffffffffp+1023;

  static Value constant(int n) { return {static_cast<double>(n), 0.0}; }
  Value load(float v) {
    if (!(std::fabs(v) <= 0x1.fffffep+127f)) doubtful = true;
    return {static_cast<double>(v), 0.0};
  }
  // A value this pass has stored is finite: its store found it so, or the
  // hour is doubtful already.
  static Value reload(float v) { return {static_cast<double>(v), 0.0}; }
  float store(Value x) {
    const double v = x.value;
    const float f = static_cast<float>(v);
    const double magnitude = std::fabs(static_cast<double>(f));
    if (x.relative == 0.0) {
      if (!(magnitude <= 0x1.fffffep+127)) doubtful = true;
      return f;
    }
    if (!(magnitude >= 0x1p-126 && magnitude <= 0x1.fffffep+127)) {
      doubtful = true;
      return f;
    }
    // Half the distance to the neighbouring float on v's side of f: half a
    // unit of f, or a quarter below a power of two. Which side v lies on is
    // as good as random, so it is taken without a branch: the power of two
    // under |f| is halved by lowering its exponent.
    const std::uint32_t bits = bitCast<std::uint32_t>(std::fabs(f));
    const double offset = std::fabs(v) - magnitude;
    const std::uint32_t belowPowerOfTwo =
        static_cast<std::uint32_t>(offset < 0.0) & static_cast<std::uint32_t>((bits & 0x007FFFFFu) == 0);
    const double halfGap =
        bitCast<float>((bits & 0x7F800000u) - (belowPowerOfTwo << 23)) * 0x1p-24;
    constexpr double kCover = 1.0 + 0x1p-50;
    if (!(x.relative * (std::fabs(v) * kCover) + std::fabs(offset) * kCover < halfGap))
      doubtful = true;
    return f;
  }
  Value add(Value a, Value b) { return sum(a, b.value, b.relative); }
  Value sub(Value a, Value b) { return sum(a, -b.value, b.relative); }
  Value mul(Value a, Value b) {
    const double r = a.value * b.value;
    if (!normal(r)) [[unlikely]] return zeroOrDoubtful(r, a, b);
    // A product by a power of two (the hour doubles some of its terms) is
    // exact in both, so it keeps the other factor's bound.
    if (a.relative == 0.0 && powerOfTwo(a.value)) return {r, b.relative};
    if (a.relative == 0.0 && b.relative == 0.0 && shortSignificand(a.value) &&
        shortSignificand(b.value))
      return {r, 0.0};
    return {r, (a.relative + b.relative + a.relative * b.relative + kRoundings) *
                   kTerms.inflation};
  }
  Value div(Value a, Value b) {
    if (!(normal(b.value) && b.relative <= kLargestBound)) doubtful = true;
    const double r = a.value / b.value;
    if (!normal(r)) [[unlikely]] return zeroOrDoubtful(r, a, b);
    if (b.relative == 0.0 && powerOfTwo(b.value)) return {r, a.relative};
    if (a.relative == 0.0 && b.relative == 0.0 && shortQuotient(r) &&
        isExactQuotient(a.value, b.value, r))
      return {r, 0.0};
    // The divisor is most often the end of a longer computation: its bound
    // comes last.
    constexpr double kSlack = kDivisionSlack * kTerms.inflation;
    return {r, b.relative * kSlack + (a.relative * kSlack + kRoundings * kTerms.inflation)};
  }
  static Value negate(Value a) { return {-a.value, a.relative}; }
  // The hour compares stored floats, bound 0; a bound is honoured all the
  // same.
  bool less(Value a, Value b) {
    decided(a, b);
    return a.value < b.value;
  }
  bool equal(Value a, Value b) {
    decided(a, b);
    return a.value == b.value;
  }
  Value ln(Value x) {
    if (!(x.value > 0.0 && x.value <= kLargest && x.relative <= kLargestBound)) {
      doubtful = true;
      return {0.0, 0.0};
    }
    // ln 1 is 0 in both; a relative bound of a function result at its zero
    // would be infinite.
    if (x.value == 1.0 && x.relative == 0.0) return {0.0, 0.0};
    return function(Host::ln(x.value), x.relative * kDivisionSlack);
  }
  Value squareRoot(Value x) {
    if (!(x.value > 0.0 && x.value <= kLargest && x.relative <= kLargestBound)) {
      doubtful = true;
      return {0.0, 0.0};
    }
    constexpr double kSlack = kRootSlack * kTerms.inflation;
    return {std::sqrt(x.value), x.relative * kSlack + kRoundings * kTerms.inflation};
  }
  Value arcTangent(Value x) {
    if (!(std::fabs(x.value) <= kLargest)) doubtful = true;
    if (x.value == 0.0 && x.relative == 0.0) return x;  // atan of a zero is that zero
    return function(Host::arcTangent(x.value), x.relative * std::fabs(x.value));
  }
  Value powerQuarter(Value x) { return squareRoot(squareRoot(x)); }

  static void step(std::string_view) {}
  static float stored(std::string_view, float value) { return value; }
  static void term(std::string_view, Value) {}

 private:
  // A finite normal double: its exponent field is neither 0 nor all ones,
  // tested as one unsigned comparison.
  static bool normal(double x) {
    const std::uint64_t exponent = bitCast<std::uint64_t>(x) & 0x7FF0000000000000u;
    return exponent - 0x0010000000000000u < 0x7FE0000000000000u;
  }
  static bool powerOfTwo(double x) {
    return (bitCast<std::uint64_t>(x) & ((std::uint64_t{1} << 52) - 1)) == 0;
  }
  // Exact products and quotients keep the bound 0. A product of two values
  // of at most 24 significant bits has at most 48. An exact quotient of
  // stored floats has no more significant bits than its dividend; only a
  // quotient of at most 25 is tested for exactness, and any other keeps its
  // rounding bound, which is always safe.
  static bool shortSignificand(double x) {
    return (bitCast<std::uint64_t>(x) & ((std::uint64_t{1} << 29) - 1)) == 0;
  }
  static bool shortQuotient(double x) {
    return (bitCast<std::uint64_t>(x) & ((std::uint64_t{1} << 28) - 1)) == 0;
  }
  Value sum(Value a, double b, double bRelative) {
    const double r = a.value + b;
    if (a.relative == 0.0 && bRelative == 0.0) {
      const double bPart = r - a.value;
      const double error = (a.value - (r - bPart)) + (b - bPart);
      return {r, error == 0.0 ? 0.0 : kRoundings * kTerms.inflation};
    }
    // (|a| ρa + |b| ρb)/|r| + u + w, inflated, written so that the bound of
    // a, the sum before it in a running sum, waits for one product and one
    // sum only.
    const double scale = kTerms.inflation * (1.0 / std::fabs(r));
    return {r, (std::fabs(a.value) * scale) * a.relative +
                   ((std::fabs(b) * scale) * bRelative + kRoundings * kTerms.inflation)};
  }
  [[gnu::noinline, gnu::cold]] Value zeroOrDoubtful(double r, Value a, Value b) {
    if (!isExactZero(r, a, b)) doubtful = true;
    return {r, 0.0};
  }
  void decided(Value a, Value b) {
    if (a.relative == 0.0 && b.relative == 0.0) {
      if (!(std::fabs(a.value) <= kLargest && std::fabs(b.value) <= kLargest)) doubtful = true;
      return;
    }
    const double apart = std::fabs(a.value - b.value);
    const double reach = std::fabs(a.value) * a.relative + std::fabs(b.value) * b.relative;
    if (!(apart > 2 * reach)) doubtful = true;
  }
  // A function result from the host library: the propagated distance p,
  // the host's own error h|r| + a and the extended function's error e|L|,
  // where |L| <= |r| + p + h|r| + a, over |r|; gathered as
  // (p + a)(1 + e)/|r| + (h + e + e h), each factor inflated.
  Value function(double r, double propagated) {
    constexpr double kDistance = (1.0 + kTerms.extendedFunction) * kTerms.inflation;
    constexpr double kOwn = (kTerms.functionRelative + kTerms.extendedFunction +
                             kTerms.extendedFunction * kTerms.functionRelative) *
                            kTerms.inflation;
    const double scale = kDistance * (1.0 / std::fabs(r));
    return {r, propagated * scale + (kTerms.functionAbsolute * scale + kOwn)};
  }
};
