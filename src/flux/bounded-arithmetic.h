// The hour in double precision with a running bound on its distance from
// the extended computation: a fast pass that either gives exactly the
// stored values of the extended computation or says it cannot.
#pragma once

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string_view>

// A value of the fast pass: a double and a bound on its distance from the
// extended value the exact computation holds at the same point of the hour.
struct BoundedDouble {
  double value{0.0};
  double bound{0.0};
};

// The sources of error the bound counts, as relative sizes. The program
// takes kFullErrorTerms; the tests take others, to see a bound that leaves
// a source out give hours that differ from the exact computation.
struct ErrorTerms {
  double doubleRounding;     // one double rounding, relative to the result
  double extendedRounding;   // one extended rounding, relative to the result
  double functionRelative;   // the host's double log and atan
  double functionAbsolute;   // the same, near a zero of the function
  double extendedFunction;   // the extended log and atan
  double inflation;          // the rounding of the bound's own arithmetic
  double floor;              // underflow, of a result or of the bound
};

// Why each term is as large as it is:
// - doubleRounding 2^-53: a double result r rounded to nearest is within
//   2^-53 |r| of its exact value (in the normal range).
// - extendedRounding 2^-63: the extended rounding of the same operation is
//   within 2^-64 of its exact value, relative; that value is within
//   (1 + 2^-53) |r| plus the propagated bound, and the inflation covers the
//   2^-64 of the propagated part.
// - functionRelative, with functionAbsolute 2^-60 for a result next to
//   zero, both against the value returned: glibc's double log and atan on
//   x86-64 and aarch64 are listed with known errors of at most one unit in
//   the last place (2^-52 relative); with glibc the bound assumed is four
//   units (2^-50). MinGW-w64's runtime and the others state no bound, so
//   there it is 2^12 units (2^-40), far beyond any plausible error. A wide
//   bound only sends more hours to the exact computation.
// - extendedFunction 2^-62: the extended log and atan are never a whole unit
//   in the last place (2^-63 relative) off; taken twice that.
// - inflation 2^-48: every bound is a sum and product of a few non-negative
//   doubles, each operation rounded to nearest (at most 2^-53 relative); no
//   bound takes more than 20 of them, and (1 + 2^-53)^20 + 2^-64 < 1 + 2^-48.
// - floor 2^-1000: an underflowing double result, or an underflowing step of
//   the bound, is off by at most 2^-1075 absolute; a few of them stay far
//   below 2^-1000. The extended format underflows only far below the double
//   range, where no accepted value lies.
#if defined(__GLIBC__)
inline constexpr double kHostFunctionError = 0x1p-50;
#else
inline constexpr double kHostFunctionError = 0x1p-40;
#endif
inline constexpr ErrorTerms kFullErrorTerms{
    0x1p-53, 0x1p-63, kHostFunctionError, 0x1p-60, 0x1p-62, 1.0 + 0x1p-48, 0x1p-1000};

// The bound takes every double operation as rounded once, to double. Where
// the compiler evaluates double expressions in a wider format (the x87 unit
// of 32-bit x86), that does not hold, and the hour goes straight to the
// exact computation.
inline constexpr bool kDoublePassHolds = FLT_EVAL_METHOD == 0;

// The bounded arithmetic of the hour.
//
// Every named quantity is a stored 32-bit float: loading it gives its value
// exactly, bound 0, in double and in extended alike. For each operation on
// a and b with bounds ea and eb, the distance of the double result r from
// the extended result R is at most
//   (the distance of the exact result of the doubles from that of the
//    extended values: the propagated bound)
// + (the double rounding of r) + (the extended rounding of R),
// where the propagated bound is
//   a ± b:   ea + eb
//   a · b:   |a| eb + |b| ea + ea eb
//   a / b:   (|r| eb + ea) / (|b| - eb), with eb ≤ |b|/1024, so at most
//            (|r| eb + ea)/|b| · (1 + 2^-8)   (r for the exact quotient)
//   sqrt a:  ea / (sqrt a + sqrt A) ≤ ea / sqrt a ≤ ea / r · (1 + 2^-50)
//   ln a:    ea / (a - ea), with ea ≤ a/1024, so at most ea/a · (1 + 2^-8)
//   atan a:  ea (the derivative is at most 1)
// and the functions add the host's error and the extended function's error
// in place of the two roundings. The fourth root is two square roots, as in
// the extended computation.
//
// A store accepts the double only when every value within its bound rounds
// to the same 32-bit float: the bound lies strictly inside the interval
// between the two midpoints around the float. The midpoints are exact in
// double, and so are their distances from the double (they are within a
// factor of two of it). Then the extended value, inside the same interval,
// rounds to that float too.
//
// Anything else is doubtful, and the hour goes to the exact computation,
// which then gives every value and raises every report: a not-a-number or
// an infinity anywhere, a divisor or a function argument whose bound does
// not keep it clear of zero by a factor of 1024, a store whose bound
// reaches a midpoint, a float result that would be zero, a denormal or too
// large, or a comparison the bound cannot decide. The pass itself never
// raises a report: once doubtful, what it computes is never used.
// The host library's double logarithm and arc tangent.
struct HostFunctions {
  static double ln(double x) { return std::log(x); }
  static double arcTangent(double x) { return std::atan(x); }
};

template <ErrorTerms kTerms = kFullErrorTerms, typename Host = HostFunctions>
struct BoundedArithmetic {
  using Value = BoundedDouble;
  bool doubtful{false};

  static constexpr double kDivisionSlack = 1.0 + 0x1p-8;
  static constexpr double kRootSlack = 1.0 + 0x1p-50;

  static double widen(double e) { return e * kTerms.inflation + kTerms.floor; }
  static Value rounded(double r, double propagated) {
    return {r, widen(propagated +
                     (kTerms.doubleRounding + kTerms.extendedRounding) * std::fabs(r))};
  }
  // Clear of zero by a factor of 1024 (false for a not-a-number).
  static bool clearOfZero(Value x) { return x.bound * 1024.0 < std::fabs(x.value); }
  static bool finite(double x) { return std::fabs(x) <= 0x1.fffffffffffffp+1023; }

  static Value constant(int n) { return {static_cast<double>(n), 0.0}; }
  Value load(float v) {
    if (!finite(v)) doubtful = true;
    return {static_cast<double>(v), 0.0};
  }
  float store(Value x) {
    const double v = x.value;
    const float f = static_cast<float>(v);
    if (x.bound == 0.0 && finite(f)) return f;
    const double magnitude = std::fabs(static_cast<double>(f));
    if (!(magnitude >= 0x1p-126 && magnitude <= 0x1.fffffep+127)) {
      doubtful = true;
      return f;
    }
    // The floats on either side of |f|, and the midpoints between.
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(std::fabs(f));
    const double below = std::bit_cast<float>(bits - 1);
    const double above = bits == 0x7F7FFFFFu ? magnitude + (magnitude - below)
                                             : double(std::bit_cast<float>(bits + 1));
    const double low = (magnitude + below) / 2, high = (magnitude + above) / 2;
    const double a = std::fabs(v);
    if (!(x.bound < a - low && x.bound < high - a)) doubtful = true;
    return f;
  }
  Value add(Value a, Value b) { return sum(a, b.value, b.bound); }
  Value sub(Value a, Value b) { return sum(a, -b.value, b.bound); }
  Value mul(Value a, Value b) {
    const double r = a.value * b.value;
    // An exact zero times a number of known sign: the extended product is
    // the same zero, with the same sign.
    if ((a.value == 0.0 && a.bound == 0.0 && (b.bound == 0.0 || clearOfZero(b))) ||
        (b.value == 0.0 && b.bound == 0.0 && (a.bound == 0.0 || clearOfZero(a))))
      return checked({r, 0.0});
    if (a.bound == 0.0 && b.bound == 0.0 && shortSignificand(a.value) &&
        shortSignificand(b.value) && (normal(r) || a.value == 0.0 || b.value == 0.0))
      return {r, 0.0};
    return checked(rounded(r, std::fabs(a.value) * b.bound + std::fabs(b.value) * a.bound +
                                  a.bound * b.bound));
  }
  Value div(Value a, Value b) {
    if (!clearOfZero(b)) doubtful = true;
    const double r = a.value / b.value;
    if (a.value == 0.0 && a.bound == 0.0) return checked({r, 0.0});
    if (a.bound == 0.0 && b.bound == 0.0 && normal(r) && (powerOfTwo(b.value) ||
                                                          (shortQuotient(r) && exactQuotient(a.value, b.value, r))))
      return {r, 0.0};
    return checked(rounded(
        r, (std::fabs(r) * b.bound + a.bound) / std::fabs(b.value) * kDivisionSlack));
  }
  static Value negate(Value a) { return {-a.value, a.bound}; }
  // The hour compares stored floats, bound 0; a bound is honoured all the
  // same.
  bool less(Value a, Value b) {
    if (a.bound != 0.0 || b.bound != 0.0) {
      if (!(std::fabs(a.value - b.value) > 2 * (a.bound + b.bound))) doubtful = true;
    } else if (std::isnan(a.value) || std::isnan(b.value)) {
      doubtful = true;
    }
    return a.value < b.value;
  }
  bool equal(Value a, Value b) {
    if (a.bound != 0.0 || b.bound != 0.0) {
      if (!(std::fabs(a.value - b.value) > 2 * (a.bound + b.bound))) doubtful = true;
    } else if (std::isnan(a.value) || std::isnan(b.value)) {
      doubtful = true;
    }
    return a.value == b.value;
  }
  Value ln(Value x) {
    if (!(x.value > 0 && clearOfZero(x))) {
      doubtful = true;
      return {0.0, 0.0};
    }
    return function(Host::ln(x.value), x.bound / x.value * kDivisionSlack);
  }
  Value squareRoot(Value x) {
    if (!(x.value > 0 && clearOfZero(x))) {
      doubtful = true;
      return {0.0, 0.0};
    }
    const double r = std::sqrt(x.value);
    return checked(rounded(r, x.bound / r * kRootSlack));
  }
  Value arcTangent(Value x) { return function(Host::arcTangent(x.value), x.bound); }
  Value powerQuarter(Value x) { return squareRoot(squareRoot(x)); }

  static void step(std::string_view) {}
  static float stored(std::string_view, float value) { return value; }
  static void term(std::string_view, Value) {}

 private:
  // Exact results keep the bound 0: the extended computation holds the same
  // number, so a store of it rounds as the extended store does, a value
  // halfway between two floats included (the mean of two stored floats is
  // often one). A sum of two exact values is exact when its rounding error,
  // found without rounding (two-sum), is zero; a product of two values of at
  // most 24 significant bits has at most 48; a quotient by a power of two is
  // exact unless it underflows.
  Value sum(Value a, double b, double bBound) {
    const double r = a.value + b;
    if (a.bound == 0.0 && bBound == 0.0) {
      const double bPart = r - a.value;
      const double error = (a.value - (r - bPart)) + (b - bPart);
      if (error == 0.0 && finite(r)) return {r, 0.0};
    }
    return checked(rounded(r, a.bound + bBound));
  }
  static bool shortSignificand(double x) {
    return (std::bit_cast<std::uint64_t>(x) & ((std::uint64_t{1} << 29) - 1)) == 0;
  }
  // An exact quotient of stored floats has no more significant bits than
  // its dividend; only a quotient of at most 25 is tested for exactness, and
  // any other keeps its rounding bound, which is always safe.
  static bool shortQuotient(double x) {
    return (std::bit_cast<std::uint64_t>(x) & ((std::uint64_t{1} << 28) - 1)) == 0;
  }
  // Whether r is a / b exactly: the product r·b, split into two halves that
  // multiply without rounding, gives back a.
  static bool exactQuotient(double a, double b, double r) {
    const auto split = [](double x, double& high, double& low) {
      const double t = x * 134217729.0;  // 2^27 + 1
      high = t - (t - x);
      low = x - high;
    };
    // Far from overflow and underflow, where the split and the products
    // are exact.
    const auto moderate = [](double x) {
      return std::fabs(x) < 0x1p400 && std::fabs(x) > 0x1p-400;
    };
    if (!(moderate(a) && moderate(b) && moderate(r))) return false;
    double rHigh, rLow, bHigh, bLow;
    split(r, rHigh, rLow);
    split(b, bHigh, bLow);
    const double p = r * b;
    const double error = ((rHigh * bHigh - p) + rHigh * bLow + rLow * bHigh) + rLow * bLow;
    return a - p == error;
  }
  static bool powerOfTwo(double x) {
    return (std::bit_cast<std::uint64_t>(x) & ((std::uint64_t{1} << 52) - 1)) == 0 &&
           normal(x);
  }
  static bool normal(double x) { return std::fabs(x) >= 0x1p-1022 && finite(x); }
  Value checked(Value r) {
    if (!finite(r.value) || !finite(r.bound)) doubtful = true;
    return r;
  }
  // A function result from the host library: its own error, the extended
  // function's error (relative to the extended result, itself within the
  // propagated bound and the host's error of r) and the propagated bound.
  Value function(double r, double propagated) {
    const double magnitude = std::fabs(r);
    const double own = kTerms.functionRelative * magnitude + kTerms.functionAbsolute;
    const double extended = kTerms.extendedFunction * (magnitude + own + propagated);
    return checked({r, widen(propagated + own + extended)});
  }
};
