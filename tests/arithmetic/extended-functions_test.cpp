// The extended logarithm and arc tangent against MPFR: the correctly rounded
// 64-bit value, the error in units in the last place against a 200-bit
// value, and the error of the result before its rounding.
#include "arithmetic/extended-functions.h"

#include <gtest/gtest.h>
#include <stdint.h>  // before mpfr.h, for its uintmax_t functions
#include <mpfr.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "arithmetic/extended-function-tables.h"

// Where long double is the 80-bit format itself, the host library's logl and
// atanl (what the program used before) are counted beside these functions.
#if LDBL_MANT_DIG == 64 && (defined(__x86_64__) || defined(__i386__))
#define TOWERFLUX_HOST_EXTENDED 1
#endif

namespace {

// The 80-bit format stores its leading bit explicitly, so every normal significand has bit 63 set.
// An encoding with a nonzero exponent and this bit clear is an unnormal, which the tests below
// expect to give a not-a-number.
constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
constexpr std::uint16_t kBias = kExtendedBias;
// The sign shares a 16-bit word with the 15-bit exponent, hence the 0x7FFF masks wherever the
// exponent is read alone.
constexpr std::uint16_t kNegative = 0x8000;

// Every result before its rounding is this close, relative to the exact
// value.
constexpr int kUnroundedErrorBits = 109;

// Owns one MPFR number: initialised at a fixed precision, cleared on destruction. Copying is
// deleted because a member-wise copy would share the limbs and clear them twice. The value is not
// a number until something is assigned.
struct Real {
  mpfr_t v;
  explicit Real(mpfr_prec_t precision) { mpfr_init2(v, precision); }
  ~Real() { mpfr_clear(v); }
  Real(const Real&) = delete;
  Real& operator=(const Real&) = delete;
};

// Reads the significand as an integer, so the power of two is the unbiased exponent less 63: 1 is
// 2^63 * 2^-63. A biased exponent of 0 counts as 1, which gives denormals their proper scale. It
// is exact only if r has at least 64 bits of precision.
void setExact(mpfr_t r, ExtendedBits x) {
  const int biased = x.signExponent & 0x7FFF;
  const int exponent = (biased == 0 ? 1 : biased) - kExtendedBias - 63;
  mpfr_set_uj_2exp(r, x.significand, exponent, MPFR_RNDN);
  if (x.signExponent & kNegative) mpfr_neg(r, r, MPFR_RNDN);
}

// v at precision 64, a normal extended number or zero.
ExtendedBits toBits(const mpfr_t v) {
  // Taken from the sign bit rather than by comparison, so that a negative zero keeps its sign.
  const std::uint16_t sign = mpfr_signbit(v) ? kNegative : 0;
  // Zero has to leave here, since MPFR defines no exponent for it.
  if (mpfr_zero_p(v)) return {0, sign};
  Real scaled(64);
  const mpfr_exp_t exponent = mpfr_get_exp(v);  // v = f * 2^exponent, f in [1/2, 1)
  mpfr_abs(scaled.v, v, MPFR_RNDN);
  // Scales |v| to an integer in [2^63, 2^64), which loses nothing as v has 64 bits. For v = 1 the
  // MPFR exponent is 1, the scaled value 2^63 and the stored exponent 1 - 1 + bias, one less
  // because the format's significand lies in [1, 2) and MPFR's in [1/2, 1).
  mpfr_mul_2si(scaled.v, scaled.v, 64 - exponent, MPFR_RNDN);
  return {mpfr_get_uj(scaled.v, MPFR_RNDN),
          static_cast<std::uint16_t>(sign | (exponent - 1 + kExtendedBias))};
}

// The value is (high * 2^64 + low) * 2^exponent with the sign held apart. r needs 128 bits or more
// for the sum to be exact; the checker passes 256.
void setUnrounded(mpfr_t r, const UnroundedResult& u) {
  Real low(64);
  mpfr_set_uj_2exp(r, u.high, u.exponent + 64, MPFR_RNDN);
  mpfr_set_uj_2exp(low.v, u.low, u.exponent, MPFR_RNDN);
  mpfr_add(r, r, low.v, MPFR_RNDN);  // exact at the precision of r
  if (u.negative) mpfr_neg(r, r, MPFR_RNDN);
}

// Prints the braces and hexadecimal of an ExtendedBits initialiser, so a reported argument can be
// pasted into an edge table as it stands.
std::string describe(ExtendedBits x) {
  char text[64];
  std::snprintf(text, sizeof text, "{0x%016llX, 0x%04X}",
                static_cast<unsigned long long>(x.significand), x.signExponent);
  return text;
}

using Function = ExtendedBits (*)(ExtendedBits);
using UnroundedFunction = UnroundedResult (*)(ExtendedBits);
using Reference = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

using HostFunction = long double (*)(long double);

// Ties a function under test to its form before rounding, its MPFR reference and the host
// library's counterpart. A null `unrounded` makes the checker leave out the error before rounding.
struct Subject {
  const char* name;
  Function rounded;
  UnroundedFunction unrounded;
  Reference reference;
  HostFunction host;
};

// Compiled everywhere but called only through hostBits, so where long double is another format
// these two are merely stored in the subjects.
long double hostLogarithm(long double x) { return logl(x); }
long double hostArcTangent(long double x) { return atanl(x); }

const Subject kLogarithm{"ln", logarithmBits, logarithmUnrounded, mpfr_log, hostLogarithm};
const Subject kArcTangent{"atan", arcTangentBits, arcTangentUnrounded, mpfr_atan, hostArcTangent};

#ifdef TOWERFLUX_HOST_EXTENDED
// An x86 long double carries its value in the first ten bytes: eight of significand, then two of
// sign and exponent. Only those are copied in and out, so the padding behind them never enters a
// comparison.
ExtendedBits hostBits(HostFunction f, ExtendedBits x) {
  long double v = 0;
  std::memcpy(&v, &x.significand, 8);
  std::memcpy(reinterpret_cast<char*>(&v) + 8, &x.signExponent, 2);
  const long double r = f(v);
  ExtendedBits b;
  std::memcpy(&b.significand, &r, 8);
  std::memcpy(&b.signExponent, reinterpret_cast<const char*>(&r) + 8, 2);
  return b;
}
#endif

// The figures of a sample: the largest error in units in the last place,
// the results that are not the correctly rounded ones and the largest
// relative error before rounding.
struct Tally {
  long count = 0;
  long notCorrectlyRounded = 0;
  // A correctly rounded result is at most half a unit off, so a figure above 0.5 goes with at
  // least one result that is not the nearest.
  double largestUlps = 0;
  // The starting -1000 also stands for "no error at all", so it survives a sample whose unrounded
  // results all equal the 200-bit value.
  double largestUnroundedError = -1000;  // log2 of the relative error, rounded down
  long unroundedOverBound = 0;
  ExtendedBits worstArgument{};
  // The two host counts stay 0 where TOWERFLUX_HOST_EXTENDED is not defined.
  long hostDiffers = 0;              // host library result differs from ours
  long hostNotCorrectlyRounded = 0;  // ... and from the correctly rounded one
};

// Compares one subject with MPFR, argument by argument, and gathers the figures over its lifetime;
// use a new checker for each sample whose figures should stand alone. It raises no test failure
// itself: callers act on what check() returns.
class Checker {
 public:
  // The precisions carry the method: 64 bits make MPFR's rounding that of the extended format, 200
  // bits serve as the exact value, and 256 bits hold a 128-bit unrounded result without loss.
  explicit Checker(const Subject& s) : subject_(s), x_(64), exact_(200), nearest_(64),
                                       difference_(200), unrounded_(256) {}

  // Compares one argument; records the figures, returns whether it holds.
  bool check(ExtendedBits x) {
    ++tally_.count;
    setExact(x_.v, x);
    // MPFR rounds once, to the precision of its destination. Calling the reference twice therefore
    // gives a 200-bit value and a 64-bit one, the second rounded directly and not through the
    // first.
    subject_.reference(exact_.v, x_.v, MPFR_RNDN);
    subject_.reference(nearest_.v, x_.v, MPFR_RNDN);
    const ExtendedBits expected = toBits(nearest_.v);
    const ExtendedBits got = subject_.rounded(x);
    bool holds = true;
#ifdef TOWERFLUX_HOST_EXTENDED
    // The host's results only feed the figures; they never make an argument fail.
    const ExtendedBits host = hostBits(subject_.host, x);
    if (host != got) ++tally_.hostDiffers;
    if (host != expected) ++tally_.hostNotCorrectlyRounded;
#endif
    // The comparison is of encodings, so a zero with the wrong sign counts as a wrong result.
    if (got != expected) {
      ++tally_.notCorrectlyRounded;
      holds = false;
    }
    // Error in units of the last place of the exact value's binade.
    if (!mpfr_zero_p(exact_.v)) {
      // Skipped for an exact result of zero, as for ln 1, which has neither a binade nor a
      // relative error.
      setExact(difference_.v, got);
      mpfr_sub(difference_.v, difference_.v, exact_.v, MPFR_RNDN);
      mpfr_abs(difference_.v, difference_.v, MPFR_RNDN);
      // With MPFR exponent e the exact value lies in [2^(e-1), 2^e), where the last of 64 bits is
      // worth 2^(e-64). Multiplying by 2^(64-e) turns the difference into such units; for ln 2, e
      // is 0 and the factor 2^64.
      mpfr_mul_2si(difference_.v, difference_.v, 64 - mpfr_get_exp(exact_.v), MPFR_RNDN);
      const double ulps = mpfr_get_d(difference_.v, MPFR_RNDN);
      if (ulps > tally_.largestUlps) {
        tally_.largestUlps = ulps;
        tally_.worstArgument = x;
      }
      // Written as a negation so that a not-a-number fails too.
      if (!(ulps < 1)) holds = false;
      if (subject_.unrounded != nullptr) {
        setUnrounded(unrounded_.v, subject_.unrounded(x));
        mpfr_sub(difference_.v, unrounded_.v, exact_.v, MPFR_RNDN);
        mpfr_div(difference_.v, difference_.v, exact_.v, MPFR_RNDN);
        mpfr_abs(difference_.v, difference_.v, MPFR_RNDN);
        // MPFR's exponent less one is the base-2 logarithm rounded down: a relative error of 0.75
        // * 2^-110 has exponent -110 and yields -111.
        const double error = mpfr_zero_p(difference_.v)
                                 ? -1000.0
                                 : static_cast<double>(mpfr_get_exp(difference_.v) - 1);
        // As the logarithm is rounded down, the largest passing figure is -110, which means an
        // error strictly below 2^-109.
        if (error > -1000.0 && error >= -kUnroundedErrorBits) {
          ++tally_.unroundedOverBound;
          holds = false;
        }
        if (error > tally_.largestUnroundedError)
          tally_.largestUnroundedError = error;
      }
    }
    return holds;
  }

  const Tally& tally() const { return tally_; }

 private:
  // Held by reference, so the subject must outlive the checker; the two subjects above are
  // namespace constants.
  const Subject& subject_;
  // Members are initialised in this order, whatever order the constructor lists them in.
  Real x_, exact_, nearest_, difference_, unrounded_;
  Tally tally_;
};

// Goes to standard output whether or not the test passes, so that a drift in the figures shows
// before a bound is crossed.
void print(const char* what, const Tally& t) {
  std::printf("[ figures  ] %s: %ld arguments, largest error %.6f ulp (at %s), %ld not correctly "
              "rounded, largest error before rounding 2^%.0f\n",
              what, t.count, t.largestUlps, describe(t.worstArgument).c_str(),
              t.notCorrectlyRounded, t.largestUnroundedError);
#ifdef TOWERFLUX_HOST_EXTENDED
  std::printf("[ figures  ]   host library: differs from these %ld times, not correctly rounded "
              "%ld times\n",
              t.hostDiffers, t.hostNotCorrectlyRounded);
#endif
}

// ---------------------------------------------------------------------------
// Arguments.

std::uint64_t randomSignificand(std::mt19937_64& random) { return random() | kIntegerBit; }

// The exponent is unbiased and the result positive: with bit 63 set the value lies in [2^exponent,
// 2^(exponent+1)). Significand 0xA000000000000000 is 1.25, so with exponent 3 it gives 10.
// Negative arguments set kNegative afterwards.
ExtendedBits withExponent(std::uint64_t significand, int exponent) {
  return {significand, static_cast<std::uint16_t>(exponent + kBias)};
}

// A named way of drawing arguments; each draws from its own stream.
struct Range {
  const char* name;
  std::function<ExtendedBits(std::mt19937_64&)> draw;
};

// Just above or below 1 by an integer of `bits` bits in units of 2^-63 (above)
// or 2^-64 (below): ln x tiny, and cancellation-prone.
ExtendedBits nearOne(std::mt19937_64& random) {
  // Draws the length of the offset first, from 1 to 56 bits, so tiny offsets come up as often as
  // large ones. The forced top bit gives k exactly that length: 3 bits yield 4 to 7, and k is
  // never 0.
  const int bits = 1 + static_cast<int>(random() % 56);
  const std::uint64_t k = (random() >> (64 - bits)) | (std::uint64_t{1} << (bits - 1));
  if (random() & 1) return withExponent(kIntegerBit + k, 0);
  // Unsigned negation gives 2^64 - k, and exponent -1 makes its unit 2^-64. As k is below 2^56,
  // the integer bit stays set.
  return withExponent(-k, -1);  // 1 - k/2^64
}

// checkRanges seeds each range by its position, so a range inserted before others changes the
// arguments those draw; append new ones to keep the streams.
const std::vector<Range> kLogarithmRanges = {
    {"every exponent",
     [](std::mt19937_64& r) {
       // Biased exponents run from 1 to 0x7FFE, leaving out 0 (zeros and denormals) and 0x7FFF
       // (infinities and not-a-numbers), which have tests of their own.
       return withExponent(randomSignificand(r), static_cast<int>(r() % 0x7FFE) + 1 - kBias);
     }},
    {"height ratios 1e-3..1e6",
     [](std::mt19937_64& r) {
       // Exponents -10 to 20 span 2^-10, just under 1e-3, to 2^21, about 2.1e6.
       return withExponent(randomSignificand(r), static_cast<int>(r() % 31) - 10);
     }},
    {"(1 + X)/2 and (1 + X^2)/2, X in 0.5..10",
     [](std::mt19937_64& r) {
       // Exponents -1 to 5 span 0.5 to 64; the expressions named run from 0.625 to 50.5.
       return withExponent(randomSignificand(r), static_cast<int>(r() % 7) - 1);
     }},
    {"within 2^-9 of 1", nearOne},
    {"within 1e-3 of 1, uniform",
     [](std::mt19937_64& r) {
       // Offsets below 2^-10, in units of 2^-63 above 1 and 2^-64 below.
       if (r() & 1) return withExponent(kIntegerBit + (r() >> 11), 0);
       // The complement of a 54-bit number n is 2^64 - 1 - n, so the value is 1 - (n + 1)/2^64:
       // never 1 itself, and at least 1 - 2^-10.
       return withExponent(~(r() >> 10), -1);
     }},
};

const std::vector<Range> kArcTangentRanges = {
    {"every exponent, either sign",
     [](std::mt19937_64& r) {
       ExtendedBits x = withExponent(randomSignificand(r), static_cast<int>(r() % 0x7FFE) + 1 - kBias);
       if (r() & 1) x.signExponent |= kNegative;
       return x;
     }},
    {"X in 1..10",
     [](std::mt19937_64& r) {
       return withExponent(randomSignificand(r), static_cast<int>(r() % 4));
     }},
    {"2^-12..2^12, either sign",
     [](std::mt19937_64& r) {
       ExtendedBits x = withExponent(randomSignificand(r), static_cast<int>(r() % 25) - 12);
       if (r() & 1) x.signExponent |= kNegative;
       return x;
     }},
    {"tiny, below 2^-9",
     [](std::mt19937_64& r) {
       // Exponents -10 to -69; a significand below 2 keeps the largest of them under 2^-9.
       return withExponent(randomSignificand(r), -10 - static_cast<int>(r() % 60));
     }},
    {"huge, above 2^9",
     [](std::mt19937_64& r) {
       return withExponent(randomSignificand(r), 9 + static_cast<int>(r() % 70));
     }},
};

// Draws `perRange` arguments from each range and checks them all; a few
// failing arguments are listed.
void checkRanges(const Subject& subject, const std::vector<Range>& ranges, long perRange,
                 std::uint64_t seed) {
  for (const Range& range : ranges) {
    SCOPED_TRACE(range.name);
    // A fixed seed for each range makes a run repeatable and one range's draws independent of how
    // many another makes.
    std::mt19937_64 random(seed++);
    Checker checker(subject);
    int listed = 0;
    for (long n = 0; n < perRange; ++n) {
      const ExtendedBits x = range.draw(random);
      // check() stands first so that every argument is tallied. The count of listed failures grows
      // only on a failure and stops the listing after five; the totals below still fail the test.
      if (!checker.check(x) && listed++ < 5) ADD_FAILURE() << subject.name << " " << describe(x);
    }
    const Tally& t = checker.tally();
    print((std::string(subject.name) + ", " + range.name).c_str(), t);
    EXPECT_EQ(t.notCorrectlyRounded, 0);
    EXPECT_LT(t.largestUlps, 1.0);
    EXPECT_EQ(t.unroundedOverBound, 0);
  }
}

// ---------------------------------------------------------------------------

TEST(ExtendedFunctionTables, EveryEntryIsTheNearest128BitValue) {
  // With 300 bits, the rounding to 128 fraction bits is decided on a value known far beyond them.
  Real value(300), scaled(300);
  auto expectNearest = [&](const WideFraction& entry, const char* what, int index) {
    // A table entry is a fraction in units of 2^-128, so scaling by 2^128 and rounding gives the
    // integer it should hold.
    mpfr_mul_2si(scaled.v, value.v, 128, MPFR_RNDN);
    mpfr_rint(scaled.v, scaled.v, MPFR_RNDN);
    Real high(300), low(300);
    // Splits that integer N into floor(N / 2^64) and the remainder. Each step is exact, as N has
    // at most some 128 bits against a precision of 300.
    mpfr_div_2si(high.v, scaled.v, 64, MPFR_RNDN);
    mpfr_floor(high.v, high.v);
    mpfr_mul_2si(low.v, high.v, 64, MPFR_RNDN);
    mpfr_sub(low.v, scaled.v, low.v, MPFR_RNDN);
    const std::uint64_t h = mpfr_get_uj(high.v, MPFR_RNDN), l = mpfr_get_uj(low.v, MPFR_RNDN);
    EXPECT_TRUE(entry.high == h && entry.low == l)
        << what << " " << index << ": should be {0x" << std::hex << std::uppercase << h << "u, 0x"
        << l << "u}";
  };
  for (int i = 0; i < kLogarithmIntervals; ++i) {
    // The factor is an integer holding c scaled by 2^kLogarithmFactorBits. Dividing that power by
    // it gives 1/c, whose logarithm is the -ln c of the table.
    mpfr_set_ui(value.v, 1u << kLogarithmFactorBits, MPFR_RNDN);
    mpfr_div_ui(value.v, value.v, static_cast<unsigned long>(logarithmFactor(i)), MPFR_RNDN);
    mpfr_log(value.v, value.v, MPFR_RNDN);
    expectNearest(kLogarithmOfFactorInverse[i], "-ln c", i);
  }
  // The upper bound is inclusive: the table has kArcTangentSteps + 1 entries, the last being atan
  // 1.
  for (int j = 0; j <= kArcTangentSteps; ++j) {
    mpfr_set_ui(value.v, j, MPFR_RNDN);
    mpfr_div_ui(value.v, value.v, kArcTangentSteps, MPFR_RNDN);
    mpfr_atan(value.v, value.v, MPFR_RNDN);
    expectNearest(kArcTangentOfStep[j], "atan", j);
  }
  mpfr_const_log2(value.v, MPFR_RNDN);
  expectNearest(kLn2, "ln 2", 0);
}

TEST(ExtendedFunctionTables, FactorsBringEveryIntervalWithin2ToMinus9OfOne) {
  // Interval i holds m in [1 + (2i - 1)/512, 1 + (2i + 1)/512); m*c - 1 at
  // its ends, in units of 2^-33.
  const std::int64_t one = std::int64_t{1} << 33, bound = (one >> 9) + (one >> 23);
  // m is a whole number of 512ths and c counts units of 2^-24, so their integer product is in
  // units of 2^-33 and nothing is rounded. The bound is 2^-9 plus a margin of 2^-23.
  for (int i = 0; i < kLogarithmIntervals; ++i) {
    const auto c = static_cast<std::int64_t>(logarithmFactor(i));
    // Interval 0 starts at m = 1 and not at 1 - 1/512, because a significand is never below 1.
    const std::int64_t low = (512 + 2 * i - (i == 0 ? 0 : 1)) * c - one;
    const std::int64_t high = (512 + 2 * i + 1) * c - one;
    EXPECT_LE(std::llabs(low), bound) << i;
    EXPECT_LE(std::llabs(high), bound) << i;
  }
}

struct EdgeCase {
  const char* what;
  ExtendedBits x;
};

// Offsets are added in the last place: at exponent 0 one unit is 2^-63, so kIntegerBit >> 9 adds
// 2^-9. At exponent -1 the unit is 2^-64, and all ones shifted left by 54 is 1 - 2^-10.
const EdgeCase kLogarithmEdges[] = {
    {"1", withExponent(kIntegerBit, 0)},
    {"2", withExponent(kIntegerBit, 1)},
    {"1/2", withExponent(kIntegerBit, -1)},
    {"2^63", withExponent(kIntegerBit, 63)},
    {"2^-64", withExponent(kIntegerBit, -64)},
    {"largest normal", {~std::uint64_t{0}, 0x7FFE}},
    {"smallest normal", {kIntegerBit, 1}},
    {"2^16383", {kIntegerBit, 0x7FFE}},
    {"1 + 2^-63", withExponent(kIntegerBit + 1, 0)},
    {"1 + 2^-62", withExponent(kIntegerBit + 2, 0)},
    {"1 + 2^-60", withExponent(kIntegerBit + 8, 0)},
    {"1 - 2^-64", withExponent(~std::uint64_t{0}, -1)},
    {"1 - 2^-63", withExponent(~std::uint64_t{0} - 1, -1)},
    {"1 + 2^-9 (an interval's edge)", withExponent(kIntegerBit + (kIntegerBit >> 9), 0)},
    {"1 + 2^-9 - 2^-63", withExponent(kIntegerBit + (kIntegerBit >> 9) - 1, 0)},
    {"1 - 2^-10 (where m/2 takes over)", withExponent(~std::uint64_t{0} << 54, -1)},
    {"1 - 2^-10 - 2^-64", withExponent((~std::uint64_t{0} << 54) - 1, -1)},
    {"2 - 2^-63", withExponent(~std::uint64_t{0}, 0)},
    {"sqrt 2", withExponent(0xB504F333F9DE6484u, 0)},
    {"10", withExponent(0xA000000000000000u, 3)},
    {"200", withExponent(0xC800000000000000u, 7)},
    {"0.01", withExponent(0xA3D70A3D70A3D70Au, -7)},
};

// Negative entries are written as raw encodings since withExponent sets no sign. Significand
// 0xC000000000000000 is 1.5, which gives 3/256 at exponent -7 and 3/512 at exponent -8.
const EdgeCase kArcTangentEdges[] = {
    {"1", withExponent(kIntegerBit, 0)},
    {"-1", {kIntegerBit, kNegative | kBias}},
    {"2", withExponent(kIntegerBit, 1)},
    {"1 + 2^-63", withExponent(kIntegerBit + 1, 0)},
    {"1 - 2^-64", withExponent(~std::uint64_t{0}, -1)},
    {"2^-9", withExponent(kIntegerBit, -9)},
    {"2^-9 - ulp", withExponent(~std::uint64_t{0}, -10)},
    {"2^-32", withExponent(kIntegerBit, -32)},
    {"2^-33", withExponent(kIntegerBit, -33)},
    {"2^-32 + ulp", withExponent(kIntegerBit + 1, -32)},
    {"3/256 (a step exactly)", withExponent(0xC000000000000000u, -7)},
    {"3/512 (halfway between steps)", withExponent(0xC000000000000000u, -8)},
    {"512", withExponent(kIntegerBit, 9)},
    {"near 256/255 (a step, inverted)", withExponent(0x8080808080808081u, 0)},
    {"2^63", withExponent(kIntegerBit, 63)},
    {"2^64 - 1", withExponent(~std::uint64_t{0}, 63)},
    {"largest normal", {~std::uint64_t{0}, 0x7FFE}},
    {"-largest normal", {~std::uint64_t{0}, kNegative | 0x7FFE}},
    {"smallest normal", {kIntegerBit, 1}},
    {"-smallest normal", {kIntegerBit, kNegative | 1}},
    {"10", withExponent(0xA000000000000000u, 3)},
};

TEST(ExtendedLogarithm, EdgesAreCorrectlyRounded) {
  Checker checker(kLogarithm);
  for (const EdgeCase& c : kLogarithmEdges) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(checker.check(c.x)) << describe(logarithmBits(c.x));
  }
}

TEST(ExtendedLogarithm, ExactAndKnownResults) {
  EXPECT_EQ(logarithmBits(withExponent(kIntegerBit, 0)), (ExtendedBits{0, 0}));  // +0
  // ln 2 and ln 2^16383 = 16383 ln 2.
  EXPECT_EQ(logarithmBits(withExponent(kIntegerBit, 1)), withExponent(0xB17217F7D1CF79ACu, -1));
  EXPECT_EQ(logarithmBits(withExponent(kIntegerBit, -1)),
            (ExtendedBits{0xB17217F7D1CF79ACu, kNegative | (kBias - 1)}));
  // ln(1 + 2^-63) = 2^-63 - 2^-127 + 2^-189/3 - ...: the extended number just
  // below 2^-63, nearly exactly; ln(1 - 2^-64) is a quarter unit beyond -2^-64.
  EXPECT_EQ(logarithmBits(withExponent(kIntegerBit + 1, 0)), withExponent(~std::uint64_t{0}, -64));
  EXPECT_EQ(logarithmBits(withExponent(~std::uint64_t{0}, -1)),
            (ExtendedBits{kIntegerBit, kNegative | (kBias - 64)}));
}

// An all-ones exponent means infinity when the significand is the bare integer bit, and is taken
// as a not-a-number otherwise. The sign is ignored.
bool isNotANumber(ExtendedBits x) {
  return (x.signExponent & 0x7FFF) == 0x7FFF && x.significand != kIntegerBit;
}

TEST(ExtendedLogarithm, ArgumentsOutsideTheDomainGiveNotANumber) {
  const ExtendedBits outside[] = {
      {0, 0},                                  // +0
      {0, kNegative},                          // -0
      {1, 0},                                  // a denormal
      {kIntegerBit, 0},                        // a pseudo-denormal
      {kIntegerBit, kNegative | kBias},        // -1
      {kIntegerBit, kNegative | 1},            // the negative smallest normal
      {kIntegerBit, 0x7FFF},                   // +infinity
      {kIntegerBit, 0xFFFF},                   // -infinity
      {0xC000000000000000u, 0x7FFF},           // a not-a-number
      {0x4000000000000000u, kBias},            // an unnormal encoding
      {0, kBias},                              // another
  };
  // Any not-a-number will do; its payload is not fixed. Positive denormals and +infinity are held
  // to this as well, so callers cannot expect there what logl returns.
  for (const ExtendedBits& x : outside) EXPECT_TRUE(isNotANumber(logarithmBits(x))) << describe(x);
}

TEST(ExtendedArcTangent, EdgesAreCorrectlyRounded) {
  Checker checker(kArcTangent);
  for (const EdgeCase& c : kArcTangentEdges) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(checker.check(c.x)) << describe(arcTangentBits(c.x));
  }
}

TEST(ExtendedArcTangent, ZerosDenormalsAndInfinities) {
  // These must come back bit for bit, sign included: atan x is x - x^3/3 + ..., and for a denormal
  // the cubic term is far below the last place.
  const ExtendedBits unchanged[] = {
      {0, 0}, {0, kNegative}, {1, 0}, {kIntegerBit - 1, 0}, {12345, kNegative}};
  for (const ExtendedBits& x : unchanged) EXPECT_EQ(arcTangentBits(x), x) << describe(x);
  const ExtendedBits notANumber{0xC000000000000001u, 0x7FFF};
  EXPECT_EQ(arcTangentBits(notANumber), notANumber);
  EXPECT_TRUE(isNotANumber(arcTangentBits({0x4000000000000000u, kBias + 5})));  // unnormal
  EXPECT_TRUE(isNotANumber(arcTangentBits({0, kBias})));
  // pi/2 = 0xC90FDAA22168C234C4C6... * 2^-63, rounded up.
  const ExtendedBits halfPi = withExponent(0xC90FDAA22168C235u, 0);
  EXPECT_EQ(arcTangentBits({kIntegerBit, 0x7FFF}), halfPi);
  EXPECT_EQ(arcTangentBits({kIntegerBit, 0xFFFF}),
            (ExtendedBits{halfPi.significand, kNegative | kBias}));
  // atan x falls short of pi/2 by about 1/x, here near 2^-16384, which cannot change the rounding.
  EXPECT_EQ(arcTangentBits({~std::uint64_t{0}, 0x7FFE}), halfPi);
  EXPECT_EQ(arcTangentBits(withExponent(kIntegerBit, 0)), withExponent(0xC90FDAA22168C235u, -1));
}

// Compares the function with itself, not with MPFR. ASSERT stops at the first mismatch rather than
// reporting up to 100000 of them.
TEST(ExtendedArcTangent, IsOdd) {
  std::mt19937_64 random(7);
  for (int n = 0; n < 100000; ++n) {
    const ExtendedBits x = withExponent(randomSignificand(random), static_cast<int>(random() % 200) - 100);
    const ExtendedBits negative{x.significand, static_cast<std::uint16_t>(x.signExponent | kNegative)};
    ExtendedBits expected = arcTangentBits(x);
    expected.signExponent |= kNegative;
    ASSERT_EQ(arcTangentBits(negative), expected) << describe(x);
  }
}

// The points where the reduction changes its table entry: there the reduced
// argument is at its largest and the series' cut matters most, and a slip in
// choosing the entry shows at once. Each point and its two neighbours.
void checkAround(Checker& checker, const char* name, ExtendedBits x) {
  const ExtendedBits neighbours[] = {
      {x.significand - 1, x.signExponent}, x, {x.significand + 1, x.signExponent}};
  // A neighbour whose integer bit is clear is skipped: it comes from stepping below a power of two
  // or from wrapping past all ones, and is not the adjacent number, which has another exponent.
  for (const ExtendedBits& y : neighbours)
    if ((y.significand >> 63) != 0 && !checker.check(y)) ADD_FAILURE() << name << " " << describe(y);
}

TEST(ExtendedLogarithm, AroundEveryIntervalBoundary) {
  Checker checker(kLogarithm);
  // Exponents -1 and 0 put the boundaries on either side of 1, where the logarithm is small; the
  // others take them far from it. In all 5 * 256 * 3 = 3840 arguments are checked.
  for (int exponent : {-1000, -1, 0, 1, 20}) {
    // m = 1 + (2i + 1)/512, between intervals i and i + 1.
    for (std::uint64_t k = 1; k < 512; k += 2)
      checkAround(checker, "ln", withExponent(kIntegerBit + (k << 54), exponent));
  }
  print("ln, interval boundaries", checker.tally());
}

TEST(ExtendedArcTangent, AroundEveryStepBoundary) {
  Checker checker(kArcTangent);
  Real boundary(64);
  // Only odd k lie halfway between steps. The 512 written out below stands for 2 *
  // kArcTangentSteps and must change with the table's size.
  for (int k = 1; k < 2 * kArcTangentSteps; k += 2) {
    // t = k/512, between steps, and 512/k, where 1/t is.
    mpfr_set_ui(boundary.v, k, MPFR_RNDN);
    mpfr_div_ui(boundary.v, boundary.v, 512, MPFR_RNDN);
    checkAround(checker, "atan", toBits(boundary.v));
    mpfr_set_ui(boundary.v, 512, MPFR_RNDN);
    // 512/k is usually not a 64-bit number, so this is the nearest one; its two neighbours make
    // sure that both sides of the true point are checked.
    mpfr_div_ui(boundary.v, boundary.v, k, MPFR_RNDN);
    checkAround(checker, "atan", toBits(boundary.v));
  }
  print("atan, step boundaries", checker.tally());
}

TEST(ExtendedLogarithm, RandomArgumentsAgainstMpfr) { checkRanges(kLogarithm, kLogarithmRanges, 100000, 1); }

TEST(ExtendedArcTangent, RandomArgumentsAgainstMpfr) {
  // Starting at 101 keeps the five seeds used here apart from the logarithm's 1 to 5.
  checkRanges(kArcTangent, kArcTangentRanges, 100000, 101);
}

// The long run: ten million arguments a function (some minutes). Run it with
//   towerflux_tests --gtest_also_run_disabled_tests --gtest_filter='*LongRun*'
TEST(ExtendedFunctionsLongRun, DISABLED_TenMillionArgumentsEach) {
  // Five ranges of two million make the ten million, with seeds that the short runs do not use, so
  // the arguments are new ones.
  checkRanges(kLogarithm, kLogarithmRanges, 2000000, 1001);
  checkRanges(kArcTangent, kArcTangentRanges, 2000000, 2001);
}

}  // namespace
