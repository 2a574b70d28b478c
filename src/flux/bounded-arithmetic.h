// The hour in double precision with a running bound on its distance from
// the extended computation: a fast pass that either gives exactly the
// stored values of the extended computation or says it cannot.
#pragma once

#include <cfloat>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <string_view>

#include "arithmetic/bit-cast.h"

// The values of the pass. Each is a double and what is known of its
// distance from the extended value V that the exact computation holds at
// the same point of the hour. What is known is the value's kind, its type,
// fixed by the operation that made it and the kinds of its operands, so
// that an operation on values known to be exact spends nothing on bounds,
// and a bound that is the same in every hour is a constant the compiler
// carries through the operations that follow.
//
// SingleValue: a 32-bit float (a load, a stored value loaded again): V
//   itself, sign of zero included.
// ConstantValue: a small integer of the computation (1, 2, 16): V itself.
// ExactValue: V itself; the pass makes these only as products of two
//   32-bit values, which neither format rounds.
// PairValue: a sum of two exact values, value + error exactly (the error
//   found without rounding; value is the sum rounded to double), or such a
//   sum divided by a power of two; V is that exact sum rounded once to the
//   extended format. A zero value has V's sign (the two formats give a sum
//   that cancels the same zero).
// The values of these four kinds are multiples of 2^-298 (the product of
// two multiples of 2^-149) and below 2^257 in magnitude: a quotient of two
// of them, when not zero, lies between 2^-555 and 2^555, a normal double.
// RoundedValue: a value rounded once in each format from values of the
//   kinds above: |V - value| <= kRounded |value|; the quotient of two of
//   them or the root of one, between 2^-555 and 2^555 when not zero.
// BoundedDouble: |V - value| <= relative * |value|, and a zero value is V
//   itself, sign included.
// AbsoluteValue: |V - value| <= absolute; a bound of 0 means V itself,
//   sign of zero included.
//
// A bound that is infinite or not a number stands for a value the pass is
// in doubt about: every operation and store that depends on it refuses it.
struct SingleValue {
  double value{0.0};
};
struct ConstantValue {
  double value{0.0};
};
struct ExactValue {
  double value{0.0};
};
struct PairValue {
  double value{0.0};
  double error{0.0};
};
struct RoundedValue {
  double value{0.0};
};
struct BoundedDouble {
  double value{0.0};
  double relative{0.0};
};
struct AbsoluteValue {
  double value{0.0};
  double absolute{0.0};
};

template <typename T>
concept FloatKind = std::same_as<T, SingleValue> || std::same_as<T, ConstantValue>;
template <typename T>
concept ExactKind = FloatKind<T> || std::same_as<T, ExactValue>;
// The kinds whose magnitudes are those of exact values (see above).
template <typename T>
concept ExactRange = ExactKind<T> || std::same_as<T, PairValue>;

// A value the pass is in doubt about, kept for later use: every value it
// enters is not a number, which every store and test of the pass refuses.
template <typename T>
constexpr T doubtfulValue() {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  if constexpr (ExactKind<T> || std::same_as<T, RoundedValue>) {
    return T{nan};
  } else {
    return T{nan, nan};
  }
}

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
//   (1 + 2^-64)/(1 - 2^-53) and products u·w the derivations below leave
//   out.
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
// Write u and w for the double and extended roundings, and for an operand a
// of relative bound ρa, A = a(1 + α), |α| <= ρa, its extended value (of
// absolute bound εa, |A - a| <= εa). The exact result x of the doubles is
// rounded to r, |r - x| <= u|r|; the exact result X of the extended values
// to R, |R - X| <= w|X|.
//
// Sums.
//   exact ± exact: r and its error e = x - r, found by two-sum, are the
//            pair; the extended operands are the doubles, so X = x and R
//            is x rounded once. R lies within 2|e| of r: r is itself a
//            64-bit number, so R, the nearest one to x, is within |e| of
//            x. With e = 0, R is r.
//   a ± b with absolute bounds:
//            |R - r| <= |R - X| + |X - x| + |x - r|
//                    <= w(|r| + u|r| + εa + εb) + εa + εb + u|r|:
//            the bound is (εa + εb)(1 + w) + (u + w)|r|, inflated.
//   a ± b, a of relative bound, b exact: the same with εa = |a|ρa, εb = 0;
//            with ρa = 0 the sum of two exact values, a pair.
// Products.
//   32-bit × 32-bit: at most 48 significant bits, within the range of a
//            double: exact in both formats.
//   A power of two of at least 1 times a: exact in both (barring an
//            overflow, which leaves r infinite): the bound is scaled.
//   a · b:   X = x(1 + γ), |γ| <= ρa + ρb + ρa ρb, so
//            |R - r| <= |x| (|γ| + u + w (1 + |γ|)): the bound is
//            ρa + ρb + ρa ρb + u + w, inflated; for exact operands u + w,
//            a rounded value. Another factor times a of absolute bound:
//            |a|εa(1 + w) + (u + w)|r| + 2^-1073 (a result in the denormal
//            range is rounded to a fixed step).
// Quotients.
//   a / b:   |γ| <= (ρa + ρb)/(1 - ρb), at most (ρa + ρb)(1 + 2^-9) with
//            ρb <= 2^-10; then as for a product; for exact operands u + w,
//            a rounded value. A pair divided by a 32-bit value is exact
//            when the pair is and the quotient tests exact (then bound 0).
//   pair / power of two: exact in both, again a pair (both parts are
//            multiples of 2^-298, so nothing underflows).
// Roots and functions.
//   sqrt a:  sqrt(1 + α) - 1 is at most |α|/(1 + sqrt(1 - 2^-10)) <=
//            ρa (1 + 2^-9)/2 with ρa <= 2^-10; then as for a product.
//   ln a:    |ln A - ln a| = |ln(1 + α)| <= ρa (1 + 2^-9) with ρa <= 2^-10;
//   atan a:  |atan A - atan a| <= |A - a| <= ρa |a|;
//            for both, to that propagated distance p the host's error
//            (functionRelative |r| + functionAbsolute) is added, and the
//            extended function's error relative to its result, itself
//            within |r| + p + the host's error: an absolute bound.
// Conversions. A pair within 2|e| of r, |e| <= u|r|, has relative bound
// u + w(1 + u) (the pass takes that even where e = 0, so that it stays a
// constant); an absolute bound ε is the relative bound ε/|r|, and a
// relative bound ρ the absolute bound ρ|r|, inflated.
//
// A store accepts the double r within ε of V only when every value within
// ε of r rounds to the same 32-bit float f; then V rounds to f too. It
// rounds r - δ and r + δ, with δ a little beyond ε so that their own
// double rounding cannot shrink the interval, and asks for one float of
// the same sign at both ends: rounding to the nearest float never
// decreases, so every value between them rounds to it. A value of bound 0
// is V itself, and the store rounds it as the extended store does, a value
// halfway between two floats included (the mean of two stored floats is
// often one); so does a pair whose error is 0.
//
// Anything else is doubtful, and the hour goes to the exact computation,
// which then gives every value and raises every report. Each condition
// under which an extended operation can fail, or a bound would not hold, is
// tested where it arises: a load of a not-a-number or an infinity, a
// divisor or a logarithm's or root's argument that is not finite and
// positive (a divisor nonzero) with a bound of at most 2^-10, a product or
// quotient of relative bound that is not a finite normal double (an
// underflow, whose error is not relative; the kinds whose range is known
// need no test), an arc tangent of a value that is not finite, a
// comparison the bound cannot decide, a store whose interval reaches past
// one float or beyond the 32-bit range. A sum that overflows carries an
// infinity or a not-a-number in its value or bound, and every use of it
// fails one of those tests. The pass itself never raises a report: once
// doubtful, what it computes is never used.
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
  bool doubtful{false};

  static constexpr double kInflation = kTerms.inflation;
  static constexpr double kRoundings = kTerms.doubleRounding + kTerms.extendedRounding;
  // A result rounded once in each format, its bound inflated.
  static constexpr double kRounded = kRoundings * kInflation;
  static constexpr double kLargestBound = 0x1p-10;
  static constexpr double kDivisionSlack = 1.0 + 0x1p-9;
  static constexpr double kRootSlack = (1.0 + 0x1p-9) / 2;
  static constexpr double kLargest = 0x1.fffffffffffffp+1023;

  static ConstantValue constant(int n) { return {static_cast<double>(n)}; }
  SingleValue load(float v) {
    doubtIf(!(std::fabs(v) <= 0x1.fffffep+127f));
    return {static_cast<double>(v)};
  }
  // A value this pass has stored is finite: its store found it so, or the
  // hour is doubtful already.
  static SingleValue reload(float v) { return {static_cast<double>(v)}; }

  // What each kind of value is as a relative or an absolute bound.
  template <ExactKind T>
  static BoundedDouble relative(T x) { return {x.value, 0.0}; }
  static BoundedDouble relative(PairValue x) { return {x.value, kRounded}; }
  static BoundedDouble relative(RoundedValue x) { return {x.value, kRounded}; }
  static BoundedDouble relative(BoundedDouble x) { return x; }
  static BoundedDouble relative(AbsoluteValue x) {
    return {x.value, x.absolute * (kInflation / std::fabs(x.value))};
  }
  template <ExactKind T>
  static AbsoluteValue absolute(T x) { return {x.value, 0.0}; }
  static AbsoluteValue absolute(PairValue x) { return {x.value, 2.0 * std::fabs(x.error)}; }
  template <typename T>
    requires std::same_as<T, RoundedValue> || std::same_as<T, BoundedDouble>
  static AbsoluteValue absolute(T x) {
    return {x.value, (relative(x).relative * std::fabs(x.value)) * kInflation};
  }
  static AbsoluteValue absolute(AbsoluteValue x) { return x; }

  float store(SingleValue x) { return static_cast<float>(x.value); }
  template <typename T>
  float store(T x) {
    if constexpr (ExactKind<T>) {
      return storeWithin(x.value, 0.0, false);
    } else if constexpr (std::same_as<T, PairValue>) {
      if (x.error == 0.0) [[likely]]
        return storeWithin(x.value, 0.0, false);
      return storeWithin(x.value, 2.0 * std::fabs(x.error), true);
    } else if constexpr (std::same_as<T, AbsoluteValue>) {
      return storeWithin(x.value, x.absolute, x.absolute != 0.0);
    } else {
      const BoundedDouble b = relative(x);
      return storeWithin(b.value, b.relative * std::fabs(b.value) * kInflation,
                         b.relative != 0.0);
    }
  }

  template <ExactKind A, ExactKind B>
  static PairValue add(A a, B b) { return twoSum(a.value, b.value); }
  template <ExactKind A, ExactKind B>
  static PairValue sub(A a, B b) { return twoSum(a.value, -b.value); }
  template <typename A, ExactKind B>
    requires std::same_as<A, RoundedValue> || std::same_as<A, BoundedDouble>
  static AbsoluteValue add(A a, B b) { return sumWithExact(relative(a), b.value); }
  template <typename A, ExactKind B>
    requires std::same_as<A, RoundedValue> || std::same_as<A, BoundedDouble>
  static AbsoluteValue sub(A a, B b) { return sumWithExact(relative(a), -b.value); }
  template <ExactKind A, typename B>
    requires std::same_as<B, RoundedValue> || std::same_as<B, BoundedDouble>
  static AbsoluteValue add(A a, B b) { return sumWithExact(relative(b), a.value); }
  template <ExactKind A, typename B>
    requires std::same_as<B, RoundedValue> || std::same_as<B, BoundedDouble>
  static AbsoluteValue sub(A a, B b) { return sumWithExact(negate(relative(b)), a.value); }
  template <typename A, typename B>
    requires std::same_as<A, AbsoluteValue> || std::same_as<B, AbsoluteValue>
  static AbsoluteValue add(A a, B b) {
    return sumOfAbsolutes(absolute(a), absolute(b).value, absolute(b).absolute);
  }
  template <typename A, typename B>
    requires std::same_as<A, AbsoluteValue> || std::same_as<B, AbsoluteValue>
  static AbsoluteValue sub(A a, B b) {
    return sumOfAbsolutes(absolute(a), -absolute(b).value, absolute(b).absolute);
  }

  template <FloatKind A, FloatKind B>
  static ExactValue mul(A a, B b) { return {a.value * b.value}; }
  template <ExactKind A, ExactKind B>
    requires(!(FloatKind<A> && FloatKind<B>))
  static RoundedValue mul(A a, B b) { return {a.value * b.value}; }
  template <FloatKind A>
  static AbsoluteValue mul(A a, AbsoluteValue b) {
    const double r = a.value * b.value;
    const double scale = std::fabs(a.value);
    if (scale >= 1.0 && powerOfTwo(a.value)) return {r, scale * b.absolute};
    return {r, ((scale * b.absolute) * (1.0 + kTerms.extendedRounding) +
                (kRoundings * std::fabs(r) + 0x1p-1073)) * kInflation};
  }
  template <typename A, typename B>
    requires(!(ExactKind<A> && ExactKind<B>) && !std::same_as<B, AbsoluteValue>)
  BoundedDouble mul(A a, B b) { return product(relative(a), relative(b)); }

  // A pair halved stays a pair: a power of two divides both of its parts
  // exactly.
  PairValue div(PairValue a, ConstantValue b) {
    doubtIf(!powerOfTwo(b.value));
    return {a.value / b.value, a.error / b.value};
  }
  // A pair by a 32-bit value: exact when the pair is and the quotient tests
  // exact, so that a sum of it and an exact value is a pair again.
  BoundedDouble div(PairValue a, SingleValue b) {
    doubtIf(b.value == 0.0);
    const double r = a.value / b.value;
    if (a.error != 0.0) return {r, kRounded * kDivisionSlack * kInflation + kRounded};
    if (shortQuotient(r) && isExactQuotient(a.value, b.value, r)) return {r, 0.0};
    return {r, kRounded};
  }
  template <ExactKind A, ExactKind B>
  RoundedValue div(A a, B b) {
    doubtIf(b.value == 0.0);
    return {a.value / b.value};
  }
  template <typename A, typename B>
    requires(!(ExactRange<A> && ExactRange<B>))
  BoundedDouble div(A a, B b) { return quotient(relative(a), relative(b)); }
  // Of the kinds of known range, the remaining pairs of a pair and a value
  // of exact range: no test of the range, a divisor that is not zero.
  template <ExactRange A, ExactRange B>
    requires(!(ExactKind<A> && ExactKind<B>) &&
             !(std::same_as<A, PairValue> && (std::same_as<B, ConstantValue> ||
                                               std::same_as<B, SingleValue>)))
  BoundedDouble div(A a, B b) {
    doubtIf(b.value == 0.0);
    constexpr double kSlack = kDivisionSlack * kInflation;
    return {a.value / b.value,
            relative(b).relative * kSlack + (relative(a).relative * kSlack + kRounded)};
  }

  template <typename T>
  static T negate(T a) {
    a.value = -a.value;
    if constexpr (std::same_as<T, PairValue>) a.error = -a.error;
    return a;
  }

  // The hour compares stored floats, which are exact and finite; values of
  // other kinds are compared only when their bounds decide.
  template <typename A, typename B>
  bool less(A a, B b) {
    if constexpr (!(ExactKind<A> && ExactKind<B>)) decided(relative(a), relative(b));
    return a.value < b.value;
  }
  template <typename A, typename B>
  bool equal(A a, B b) {
    if constexpr (!(ExactKind<A> && ExactKind<B>)) decided(relative(a), relative(b));
    return a.value == b.value;
  }

  template <typename T>
  AbsoluteValue ln(T argument) {
    const BoundedDouble x = relative(argument);
    if (!(x.value > 0.0 && x.value <= kLargest && x.relative <= kLargestBound)) {
      doubtful = true;
      return doubtfulValue<AbsoluteValue>();
    }
    return function(Host::ln(x.value), x.relative * kDivisionSlack);
  }
  template <typename T>
  AbsoluteValue arcTangent(T argument) {
    doubtIf(!(std::fabs(argument.value) <= kLargest));
    double propagated = 0.0;
    if constexpr (!ExactKind<T>) {
      const BoundedDouble x = relative(argument);
      propagated = x.relative * std::fabs(x.value);
    }
    return function(Host::arcTangent(argument.value), propagated);
  }
  template <ExactKind T>
  RoundedValue squareRoot(T x) {
    doubtIf(!(x.value > 0.0));
    return {std::sqrt(x.value)};
  }
  template <typename T>
    requires(!ExactKind<T>)
  BoundedDouble squareRoot(T x) { return root(relative(x)); }
  template <typename T>
  BoundedDouble powerQuarter(T x) { return root(root(relative(x))); }

  static void step(std::string_view) {}
  static float stored(std::string_view, float value) { return value; }
  template <typename T>
  static void term(std::string_view, T) {}

 private:
  void doubtIf(bool doubt) { doubtful |= doubt; }

  // A finite normal double: its exponent field is neither 0 nor all ones,
  // tested as one unsigned comparison.
  static bool normal(double x) {
    const std::uint64_t exponent = bitCast<std::uint64_t>(x) & 0x7FF0000000000000u;
    return exponent - 0x0010000000000000u < 0x7FE0000000000000u;
  }
  static bool powerOfTwo(double x) {
    return (bitCast<std::uint64_t>(x) & ((std::uint64_t{1} << 52) - 1)) == 0;
  }
  // An exact quotient of stored floats has no more significant bits than
  // its dividend; only a quotient of at most 25 is tested for exactness,
  // and any other keeps its rounding bound, which is always safe.
  static bool shortQuotient(double x) {
    return (bitCast<std::uint64_t>(x) & ((std::uint64_t{1} << 28) - 1)) == 0;
  }

  static PairValue twoSum(double a, double b) {
    const double r = a + b;
    const double bPart = r - a;
    return {r, (a - (r - bPart)) + (b - bPart)};
  }
  // With a bound the compiler knows (the usual case), only one of the two
  // ways is compiled.
  static AbsoluteValue sumWithExact(BoundedDouble a, double b) {
    if (a.relative == 0.0) return absolute(twoSum(a.value, b));
    const double r = a.value + b;
    return {r, ((std::fabs(a.value) * a.relative) * (1.0 + kTerms.extendedRounding) +
                kRoundings * std::fabs(r)) * kInflation};
  }
  static AbsoluteValue sumOfAbsolutes(AbsoluteValue a, double b, double bAbsolute) {
    const double r = a.value + b;
    return {r, ((a.absolute + bAbsolute) * (1.0 + kTerms.extendedRounding) +
                kRoundings * std::fabs(r)) * kInflation};
  }
  BoundedDouble product(BoundedDouble a, BoundedDouble b) {
    const double r = a.value * b.value;
    if (!normal(r)) [[unlikely]] return zeroOrDoubtful(r, a, b);
    return {r, (a.relative + b.relative + a.relative * b.relative + kRoundings) * kInflation};
  }
  BoundedDouble quotient(BoundedDouble a, BoundedDouble b) {
    doubtIf(!(normal(b.value) && b.relative <= kLargestBound));
    const double r = a.value / b.value;
    if (!normal(r)) [[unlikely]] return zeroOrDoubtful(r, a, b);
    // The divisor is most often the end of a longer computation: its bound
    // comes last.
    constexpr double kSlack = kDivisionSlack * kInflation;
    return {r, b.relative * kSlack + (a.relative * kSlack + kRounded)};
  }
  BoundedDouble root(BoundedDouble x) {
    if (!(x.value > 0.0 && x.value <= kLargest && x.relative <= kLargestBound)) {
      doubtful = true;
      return doubtfulValue<BoundedDouble>();
    }
    constexpr double kSlack = kRootSlack * kInflation;
    return {std::sqrt(x.value), x.relative * kSlack + kRounded};
  }
  [[gnu::noinline, gnu::cold]] BoundedDouble zeroOrDoubtful(double r, BoundedDouble a,
                                                          BoundedDouble b) {
    if (!isExactZero(r, a, b)) doubtful = true;
    return {r, 0.0};
  }
  void decided(BoundedDouble a, BoundedDouble b) {
    const double apart = std::fabs(a.value - b.value);
    const double reach = std::fabs(a.value) * a.relative + std::fabs(b.value) * b.relative;
    doubtIf(!(std::fabs(a.value) <= kLargest && std::fabs(b.value) <= kLargest &&
              (reach == 0.0 || apart > 2 * reach)));
  }
  // A function result r from the host library: the propagated distance p,
  // the host's own error h|r| + a and the extended function's error e|L|,
  // where |L| <= |r| + p + h|r| + a; gathered as (p + a)(1 + e) +
  // (h + e + e h)|r|, inflated.
  static AbsoluteValue function(double r, double propagated) {
    constexpr double kDistance = (1.0 + kTerms.extendedFunction) * kInflation;
    constexpr double kOwn = (kTerms.functionRelative + kTerms.extendedFunction +
                             kTerms.extendedFunction * kTerms.functionRelative) *
                            kInflation;
    return {r, (propagated + kTerms.functionAbsolute) * kDistance + kOwn * std::fabs(r)};
  }

  // The store of r within bound of V; widen says whether the bound may be
  // other than 0 (a constant in most uses). The ends of the interval are
  // taken a little wider: δ = bound (1 + 2^-50) + 2^-52 |r| puts the
  // rounded r - δ at or below r - bound (its rounding moves it by at most
  // 2^-53 of |r| + δ), and likewise r + δ; with bound 0, δ is 0. The upper
  // end is taken as -((-r) - δ), the same rounding of r + δ, so that an
  // exact zero keeps its sign at both ends.
  float storeWithin(double r, double bound, bool widen) {
    const float f = static_cast<float>(r);
    // Taken without a branch: whether the bound is 0 is as good as random
    // where it comes of an exact quotient.
    const double widening = bitCast<double>(
        bitCast<std::uint64_t>(0x1p-52 * std::fabs(r)) & (std::uint64_t{0} - widen));
    const double reach = bound * (1.0 + 0x1p-50) + widening;
    const float low = static_cast<float>(r - reach);
    const float high = static_cast<float>(-(-r - reach));
    const std::uint32_t lowBits = bitCast<std::uint32_t>(low);
    doubtIf(!(lowBits == bitCast<std::uint32_t>(high) &&
              (lowBits & 0x7F800000u) != 0x7F800000u));
    return f;
  }
};
