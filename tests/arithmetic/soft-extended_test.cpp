// The software extended type against the host's extended-precision unit:
// every operation bit for bit, with the same failure conditions raised.
#include "arithmetic/soft-extended.h"

#include "arithmetic/extended.h"

#include <gtest/gtest.h>

#include <ostream>

#include <bit>
#include <cfenv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

// How many random operand pairs each operation is given: a CI-sized sample
// by default; the timing kit's agreement run sets a larger scale.
std::uint64_t sampleSize(std::uint64_t base) {
  // An unset variable leaves the base count unchanged, and a set one multiplies it, read as a
  // decimal number.
  const char* scale = std::getenv("TOWERFLUX_AGREEMENT_SCALE");
  return base * (scale ? std::strtoull(scale, nullptr, 10) : 1);
}

// Results are compared as this text, so a mismatch prints in readable hexadecimal. The longest
// text is 4 + 1 + 16 characters and the terminator, well within the buffer.
std::string shown(ExtendedBits b) {
  char text[40];
  std::snprintf(text, sizeof text, "%04x:%016llx", b.signExponent,
                static_cast<unsigned long long>(b.significand));
  return text;
}

// Formats the bit pattern, not the value, so that -0 differs from +0 and two not-a-numbers with
// the same bits compare equal.
std::string shown(float f) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", std::bit_cast<std::uint32_t>(f));
  return text;
}

// Operands drawn to reach the hard cases: exponents equal or close to a
// shared base (cancellation, carries), significands with few bits (exact
// and halfway results), the edges of the exponent range (overflow,
// denormal results), denormals, zeros, infinities and not-a-numbers.
class Operands {
 public:
  // A fixed seed replays the same operands on each run, so a failure can be reproduced. The
  // sequence depends on the order of the calls: an added draw changes everything after it.
  explicit Operands(std::uint64_t seed) : random_(seed) {}

  // Gives a biased exponent between 1 and kExtendedMaxExponent - 1, so a normal number. Five draws
  // in eight take the default, within about 40 of the bias.
  int baseExponent() {
    switch (pick(8)) {
      case 0: return 1 + static_cast<int>(pick(70));                       // near the denormals
      case 1: return kExtendedMaxExponent - 1 - static_cast<int>(pick(70));  // near overflow
      case 2: return 1 + static_cast<int>(pick(kExtendedMaxExponent - 1));
      default: return kExtendedBias - 40 + static_cast<int>(pick(80));     // ordinary sizes
    }
  }

  std::uint64_t significand() {
    std::uint64_t s = random_();
    switch (pick(6)) {
      // The shift runs from 24 to 63, which keeps between 40 and 1 of the top bits.
      case 0: s &= ~0ull << (64 - 1 - pick(40)); break;  // few significant bits
      case 1: s |= (1ull << pick(64)) - 1; break;          // a run of ones at the bottom
      // All ones, or all ones with a single gap, so that rounding up carries through long runs. A
      // gap at bit 63 is closed again by the return line.
      case 2: s = (~0ull) ^ (pick(2) ? 0 : (1ull << pick(64))); break;
      // Clears the low half except perhaps the very last bit, which rounding must notice far below
      // the others.
      case 3: s = (s & 0xFFFFFFFF00000000ull) | (pick(2) ? 1 : 0); break;
      default: break;
    }
    // The format stores its integer bit explicitly, and a normal number must have it set.
    return s | 0x8000000000000000ull;
  }

  // Five draws in forty give a zero, an infinity, a not-a-number or a denormal whatever the base
  // is. The other draws give a normal number placed relative to the base, so two calls with the
  // same base often yield exponents close enough to cancel or carry.
  ExtendedBits near(int base) {
    ExtendedBits b;
    const std::uint16_t sign = pick(2) ? 0x8000 : 0;
    switch (pick(40)) {
      case 0: b = {0, sign}; break;
      case 1: b = {0x8000000000000000ull, static_cast<std::uint16_t>(sign | 0x7FFF)}; break;
      case 2: {  // a not-a-number, quiet or signalling, of random payload
        std::uint64_t payload = random_() & 0x3FFFFFFFFFFFFFFFull;
        // Bit 62 set makes the not-a-number quiet, and clear makes it signalling.
        if (pick(2)) payload |= 0x4000000000000000ull;
        // With an empty payload the encoding would be infinity.
        if (payload == 0) payload = 1;
        b = {0x8000000000000000ull | payload, static_cast<std::uint16_t>(sign | 0x7FFF)};
        break;
      }
      case 3:
      case 4: {  // a denormal
        std::uint64_t s = random_() & 0x7FFFFFFFFFFFFFFFull;
        // The value has at most 63 bits, so a shift of up to 62 also gives denormals of only a few
        // bits. Should nothing be left, the next line keeps the operand from becoming a zero.
        if (pick(2)) s >>= pick(63);
        if (s == 0) s = 1;
        b = {s, sign};
        break;
      }
      default: {
        int e = base;
        switch (pick(4)) {
          case 0: break;
          case 1: e += static_cast<int>(pick(5)) - 2; break;
          // Offsets reach 70 either way, more than the 64 bits of a significand, so the smaller
          // operand of a sum can lie wholly below the last place of the larger.
          case 2: e += static_cast<int>(pick(141)) - 70; break;
          default: e = 1 + static_cast<int>(pick(kExtendedMaxExponent - 1)); break;
        }
        // Offsets can leave the normal range: base 1 with offset -70 gives -69, raised here to 1.
        // An exponent of 0 would mean a denormal, the maximum an infinity or not-a-number, and a
        // negative one would spill into the sign bit.
        if (e < 1) e = 1;
        if (e > kExtendedMaxExponent - 1) e = kExtendedMaxExponent - 1;
        b = {significand(), static_cast<std::uint16_t>(sign | e)};
        break;
      }
    }
    return b;
  }

  // The first mask clears the exponent and keeps sign and fraction; the second sets the whole
  // exponent. When both apply the second wins, as it comes last.
  float anyFloat() {
    std::uint32_t bits = static_cast<std::uint32_t>(random_());
    if (pick(4) == 0) bits &= 0x807FFFFFu;  // denormals
    if (pick(8) == 0) bits |= 0x7F800000u;  // infinities and not-a-numbers
    return std::bit_cast<float>(bits);
  }

  // Gives 0 to n - 1; n must not be zero. A plain remainder, unlike the standard distributions,
  // gives the same numbers with every standard library.
  std::size_t pick(std::size_t n) { return static_cast<std::size_t>(random_() % n); }

 private:
  std::mt19937_64 random_;
};

enum class Op { Add, Sub, Mul, Div, Sqrt };

const char* nameOf(Op op) {
  switch (op) {
    case Op::Add: return "+";
    case Op::Sub: return "-";
    case Op::Mul: return "*";
    case Op::Div: return "/";
    default: return "sqrt";
  }
}

// The square root uses only a. Taking b all the same lets tables and loops treat the five
// operations alike.
SoftExtended soft(Op op, SoftExtended a, SoftExtended b) {
  switch (op) {
    case Op::Add: return a + b;
    case Op::Sub: return a - b;
    case Op::Mul: return a * b;
    case Op::Div: return a / b;
    default: return a.squareRoot();
  }
}

// Underflow and inexact are left out here and in softFlagsAsHost, so these tests compare neither
// of them.
constexpr int kFailureFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// Translates the software flags into the host's constants, so that the outcome compares directly
// with std::fetestexcept(kFailureFlags). Callers clear the software flags first, to see those of
// one operation alone.
int softFlagsAsHost() {
  const int w = softflags::raised();
  return ((w & softflags::kInvalid) ? FE_INVALID : 0) |
         ((w & softflags::kDivideByZero) ? FE_DIVBYZERO : 0) |
         ((w & softflags::kOverflow) ? FE_OVERFLOW : 0);
}

// A named edge on its own: the operands and the result as the unit gives it.
struct EdgeCase {
  const char* name;
  Op op;
  ExtendedBits a, b, result;
  // A combination of the host's FE_ constants, with 0 when none of the three failure conditions is
  // expected.
  int flags;
};

constexpr ExtendedBits kOne{0x8000000000000000ull, 0x3FFF};
constexpr ExtendedBits kMinusOne{0x8000000000000000ull, 0xBFFF};
constexpr ExtendedBits kZero{0, 0};
constexpr ExtendedBits kMinusZero{0, 0x8000};
constexpr ExtendedBits kInfinity{0x8000000000000000ull, 0x7FFF};
constexpr ExtendedBits kMinusInfinity{0x8000000000000000ull, 0xFFFF};
// The quiet not-a-number with its sign set that the unit itself produces for an invalid operation,
// as opposed to one passed on from an operand.
constexpr ExtendedBits kDefaultNaN{0xC000000000000000ull, 0xFFFF};
constexpr ExtendedBits kLargest{0xFFFFFFFFFFFFFFFFull, 0x7FFE};
constexpr ExtendedBits kSmallestNormal{0x8000000000000000ull, 0x0001};
// Exponent fields 0 and 1 share one scale, so the smallest normal lies one unit above this value:
// 0x8000000000000000 - 0x7FFFFFFFFFFFFFFF = 1, the smallest denormal.
constexpr ExtendedBits kLargestDenormal{0x7FFFFFFFFFFFFFFFull, 0x0000};
constexpr ExtendedBits kSmallestDenormal{1, 0x0000};
// 1 + 2^-63, the neighbour of one, and the halfway point 2^-64 above one.
constexpr ExtendedBits kAboveOne{0x8000000000000001ull, 0x3FFF};
// One has its last place at 2^-63, so this is half of that place and makes exact ties in the
// table.
constexpr ExtendedBits kHalfUlp{0x8000000000000000ull, 0x3FFF - 64};
constexpr ExtendedBits kQuietPayload{0xC000000000001234ull, 0x7FFF};

// In the ties the even significand wins: 1 + 2^-64 lies between endings 0 and 1 and goes down,
// while (1 + 2^-63) + 2^-64 lies between 1 and 2 and goes up. Half the smallest denormal is a tie
// between 0 and 1, so it gives 0. Square root rows carry kZero as an unused second operand.
const EdgeCase kEdges[] = {
    {"x - x is +0", Op::Sub, kOne, kOne, kZero, 0},
    {"-0 + -0 is -0", Op::Add, kMinusZero, kMinusZero, kMinusZero, 0},
    {"+0 + -0 is +0", Op::Add, kZero, kMinusZero, kZero, 0},
    {"inf - inf is invalid", Op::Sub, kInfinity, kInfinity, kDefaultNaN, FE_INVALID},
    {"0 * inf is invalid", Op::Mul, kZero, kInfinity, kDefaultNaN, FE_INVALID},
    {"0 / 0 is invalid", Op::Div, kZero, kZero, kDefaultNaN, FE_INVALID},
    {"1 / 0 divides by zero", Op::Div, kOne, kZero, kInfinity, FE_DIVBYZERO},
    {"-1 / +0 is -inf", Op::Div, kMinusOne, kZero, kMinusInfinity, FE_DIVBYZERO},
    {"sqrt(-1) is invalid", Op::Sqrt, kMinusOne, kZero, kDefaultNaN, FE_INVALID},
    {"sqrt(-0) is -0", Op::Sqrt, kMinusZero, kZero, kMinusZero, 0},
    {"largest + largest overflows", Op::Add, kLargest, kLargest, kInfinity, FE_OVERFLOW},
    {"largest * 2 overflows", Op::Mul, kLargest, {0x8000000000000000ull, 0x4000}, kInfinity,
     FE_OVERFLOW},
    {"smallest normal - largest denormal is the smallest denormal", Op::Sub, kSmallestNormal,
     kLargestDenormal, kSmallestDenormal, 0},
    {"denormals add up to the smallest normal", Op::Add, kLargestDenormal, kSmallestDenormal,
     kSmallestNormal, 0},
    {"a tie rounds to even: 1 + 2^-64 is 1", Op::Add, kOne, kHalfUlp, kOne, 0},
    {"a tie rounds to even: (1 + 2^-63) + 2^-64 rounds up", Op::Add, kAboveOne, kHalfUlp,
     {0x8000000000000002ull, 0x3FFF}, 0},
    {"a quiet not-a-number passes through", Op::Add, kQuietPayload, kOne, kQuietPayload, 0},
    {"the smallest denormal halved is 0", Op::Div, kSmallestDenormal,
     {0x8000000000000000ull, 0x4000}, kZero, 0},
};

// Needs no extended-precision unit, so the edges are checked on hosts without one too.
TEST(SoftExtended, NamedEdges) {
  for (const auto& c : kEdges) {
    SCOPED_TRACE(c.name);
    softflags::clear();
    const SoftExtended r =
        soft(c.op, SoftExtended::fromBits(c.a), SoftExtended::fromBits(c.b));
    EXPECT_EQ(shown(r.bits()), shown(c.result));
    EXPECT_EQ(softFlagsAsHost(), c.flags);
  }
}

TEST(SoftExtended, SmallIntegersAndDoublesAreExact) {
  for (int n : {1, 2, 16, -3, 1000, 0x7FFFFFFF}) {
    SCOPED_TRACE(n);
    // Each of these integers fits in the 53 bits of a double, so equality must be exact.
    EXPECT_EQ(SoftExtended(n).toDouble(), static_cast<double>(n));
    EXPECT_EQ(softFromDouble(static_cast<double>(n)).bits(), SoftExtended(n).bits());
  }
  // Comparing bits also settles the sign of zero, which a comparison of values would miss.
  EXPECT_EQ(SoftExtended(0).bits(), kZero);
}

#if TOWERFLUX_HARDWARE_EXTENDED_AVAILABLE

// The volatile operands and result make the operation happen at run time. Otherwise the compiler
// could fold it or move it past the reading of the flags, and the flags would not belong to it.
long double hardware(Op op, long double a, long double b) {
  volatile long double x = a, y = b;
  volatile long double r;
  switch (op) {
    case Op::Add: r = x + y; break;
    case Op::Sub: r = x - y; break;
    case Op::Mul: r = x * y; break;
    case Op::Div: r = x / y; break;
    default: r = sqrtl(x); break;
  }
  return r;
}

// What an operation gives: its result's ten bytes and the failure flags
// it raised.
struct OpOutcome {
  ExtendedBits result;
  int flags;
  friend bool operator==(const OpOutcome&, const OpOutcome&) = default;
  friend void PrintTo(const OpOutcome& o, std::ostream* out) {
    *out << shown(o.result) << " flags " << o.flags;
  }
};

// The flags are cleared just before the operation and read just after. A braced list is evaluated
// left to right, so the result's bits are taken before the flags.
OpOutcome unitOutcome(Op op, ExtendedBits a, ExtendedBits b) {
  std::feclearexcept(FE_ALL_EXCEPT);
  const long double r =
      hardware(op, extended::fromBits<long double>(a), extended::fromBits<long double>(b));
  return {extended::bitsOf(r), std::fetestexcept(kFailureFlags)};
}

OpOutcome softOutcome(Op op, ExtendedBits a, ExtendedBits b) {
  softflags::clear();
  const SoftExtended r = soft(op, SoftExtended::fromBits(a), SoftExtended::fromBits(b));
  return {r.bits(), softFlagsAsHost()};
}

// Runs the same table through the unit, so that the expected results written in it are themselves
// checked.
TEST(SoftExtended, NamedEdgesAreTheUnitsOwn) {
  for (const auto& c : kEdges) {
    SCOPED_TRACE(c.name);
    std::feclearexcept(FE_ALL_EXCEPT);
    const long double r = hardware(c.op, extended::fromBits<long double>(c.a),
                                   extended::fromBits<long double>(c.b));
    EXPECT_EQ(shown(extended::bitsOf(r)), shown(c.result));
    EXPECT_EQ(std::fetestexcept(kFailureFlags), c.flags);
  }
}

// Each operation on many operand pairs: the result's ten bytes and the
// failure flags raised must be the unit's.
TEST(SoftExtended, ArithmeticAgreesWithTheUnitBitForBit) {
  Operands operands(0x5EED0001);
  const std::uint64_t pairs = sampleSize(1000000);
  std::uint64_t compared = 0;
  for (std::uint64_t i = 0; i < pairs; ++i) {
    // One base serves both operands, which is what brings their exponents close together.
    const int base = operands.baseExponent();
    const ExtendedBits a = operands.near(base), b = operands.near(base);
    for (Op op : {Op::Add, Op::Sub, Op::Mul, Op::Div, Op::Sqrt}) {
      ++compared;
      // Stops at the first disagreement; the operands in the message are enough to replay it.
      ASSERT_EQ(softOutcome(op, a, b), unitOutcome(op, a, b))
          << shown(a) << " " << nameOf(op) << " " << shown(b);
    }
  }
  // Products and quotients that land at the edges of the range: denormal
  // results, results that round up to the smallest normal, and overflow.
  for (std::uint64_t i = 0; i < pairs; ++i) {
    const ExtendedBits a = {operands.significand(),
                            static_cast<std::uint16_t>(1 + operands.pick(kExtendedMaxExponent - 1))};
    // The exponent wanted for the result, without bias: within 70 of the smallest normal exponent
    // or of the largest.
    const int target = (operands.pick(2) ? 1 - kExtendedBias : kExtendedBias) +
                       static_cast<int>(operands.pick(141)) - 70;
    const int unbiased = a.signExponent - kExtendedBias;
    for (Op op : {Op::Mul, Op::Div}) {
      // Exponents add in a product and subtract in a quotient, so b's is solved from a's. With a
      // at -100 and a target of -16382, a product needs b at -16282 (biased 101) and a quotient
      // needs b at 16282 (biased 32665).
      const int exponent =
          (op == Op::Mul ? target - unbiased : unbiased - target) + kExtendedBias;
      // No normal b reaches this target from this a, so the operation is skipped and not counted.
      if (exponent < 1 || exponent >= kExtendedMaxExponent) continue;
      const ExtendedBits b = {operands.significand(), static_cast<std::uint16_t>(exponent)};
      ++compared;
      ASSERT_EQ(softOutcome(op, a, b), unitOutcome(op, a, b))
          << shown(a) << " " << nameOf(op) << " " << shown(b);
    }
  }
  std::printf("software extended: %llu operations compared with the unit\n",
              static_cast<unsigned long long>(compared));
}

// The halfway cases that random significands seldom reach: products and
// quotients made exact and then moved by one unit, squares of short
// significands and their neighbours.
TEST(SoftExtended, NearHalfwayResultsAgreeWithTheUnit) {
  Operands operands(0x5EED0002);
  const std::uint64_t pairs = sampleSize(200000);
  for (std::uint64_t i = 0; i < pairs; ++i) {
    // Keeps 33 bits here and 32 in shortB, so the full product has 64 or 65 bits. With 64 it is
    // exact; with 65 and the last bit set it is exactly halfway between two results.
    const std::uint64_t shortA = (operands.significand() >> 31) << 31;
    const std::uint64_t shortB = (operands.significand() >> 32) << 32;
    const auto exponent = static_cast<std::uint16_t>(kExtendedBias - 5 + operands.pick(10));
    const long double a = extended::fromBits<long double>({shortA, exponent});
    const long double b = extended::fromBits<long double>({shortB, kExtendedBias});
    const long double product = hardware(Op::Mul, a, b);
    ExtendedBits nudged = extended::bitsOf(product);
    // Together with the next line this moves the significand by -1, 0 or +1.
    nudged.significand += operands.pick(3);
    nudged.significand -= 1;
    // Restores the integer bit when the step crossed a power of two: 0x8000000000000000 - 1
    // becomes all ones, and all ones + 1 wraps to 0 and becomes 0x8000000000000000.
    nudged.significand |= 0x8000000000000000ull;
    const ExtendedBits cases[][2] = {{extended::bitsOf(product), extended::bitsOf(b)},
                                     {nudged, extended::bitsOf(b)},
                                     {nudged, extended::bitsOf(a)}};
    for (const auto& pair : cases) {
      for (Op op : {Op::Div, Op::Sqrt, Op::Mul, Op::Add}) {
        std::feclearexcept(FE_ALL_EXCEPT);
        const long double expected = hardware(op, extended::fromBits<long double>(pair[0]),
                                              extended::fromBits<long double>(pair[1]));
        softflags::clear();
        const SoftExtended got =
            soft(op, SoftExtended::fromBits(pair[0]), SoftExtended::fromBits(pair[1]));
        ASSERT_EQ(shown(got.bits()), shown(extended::bitsOf(expected)))
            << shown(pair[0]) << " " << nameOf(op) << " " << shown(pair[1]);
      }
    }
  }
}

// Products whose only inexact part is in their lowest bits, shifted into
// the denormals: the rounding must still see those bits.
TEST(SoftExtended, DenormalResultsKeepTheirLowestBits) {
  // a times b is just above 2^-16382 times 2^-k: a denormal for k from 1 to 70.
  for (std::uint64_t low = 1; low <= 64; ++low) {
    // At k = 64 the product is just over half the smallest denormal and must round up to it; an
    // exact half would go to 0. From k = 65 on it rounds to 0.
    for (int k = 1; k <= 70; ++k) {
      // With low = 4 and k = 1 the product is 2^62 + 2.5 + 2^-62 units of the smallest denormal,
      // which rounds up to 2^62 + 3. Were the last term lost, the tie would go to the even 2^62 +
      // 2.
      const ExtendedBits a = {0x8000000000000001ull, 1};
      const ExtendedBits b = {0x8000000000000000ull | low,
                              static_cast<std::uint16_t>(kExtendedBias - k)};
      const long double expected = hardware(Op::Mul, extended::fromBits<long double>(a),
                                            extended::fromBits<long double>(b));
      const SoftExtended got = SoftExtended::fromBits(a) * SoftExtended::fromBits(b);
      ASSERT_EQ(shown(got.bits()), shown(extended::bitsOf(expected))) << shown(a) << " * " << shown(b);
    }
  }
}

// Loads from and stores to the narrower formats, and comparisons.
TEST(SoftExtended, ConversionsAndComparisonsAgreeWithTheUnit) {
  Operands operands(0x5EED0003);
  const std::uint64_t count = sampleSize(1000000);
  for (std::uint64_t i = 0; i < count; ++i) {
    const float f = operands.anyFloat();
    std::feclearexcept(FE_ALL_EXCEPT);
    // Volatile variables keep the widening at run time, between the clearing and the reading of
    // the flags.
    volatile float input = f;
    volatile long double loaded = input;
    const int loadFlags = std::fetestexcept(kFailureFlags);
    softflags::clear();
    const SoftExtended softLoaded = SoftExtended::fromFloat(f);
    ASSERT_EQ(shown(softLoaded.bits()), shown(extended::bitsOf(loaded))) << shown(f);
    ASSERT_EQ(softFlagsAsHost(), loadFlags) << shown(f);

    // Stores from every part of the range: the 32-bit range and its edges.
    int base = operands.baseExponent();
    // Half the time the exponent is drawn from -150 to 129 without bias. That spans the float
    // range from below its smallest denormal, 2^-149, to beyond its overflow at 2^128.
    if (operands.pick(2)) base = kExtendedBias - 150 + static_cast<int>(operands.pick(280));
    const ExtendedBits x = operands.near(base), y = operands.near(base);
    const long double hx = extended::fromBits<long double>(x);
    std::feclearexcept(FE_ALL_EXCEPT);
    volatile long double source = hx;
    volatile float stored = source;
    // Read before the store to double, whose own flags would otherwise mix with those of the float
    // store.
    const int storeFlags = std::fetestexcept(kFailureFlags);
    volatile double storedDouble = source;
    softflags::clear();
    const float softStored = SoftExtended::fromBits(x).toFloat();
    ASSERT_EQ(shown(softStored), shown(static_cast<float>(stored))) << shown(x);
    ASSERT_EQ(softFlagsAsHost(), storeFlags) << shown(x);
    // For doubles only the bits are compared, not the flags.
    ASSERT_EQ(std::bit_cast<std::uint64_t>(SoftExtended::fromBits(x).toDouble()),
              std::bit_cast<std::uint64_t>(static_cast<double>(storedDouble)))
        << shown(x);

    const long double hy = extended::fromBits<long double>(y);
    const SoftExtended sx = SoftExtended::fromBits(x), sy = SoftExtended::fromBits(y);
    ASSERT_EQ(sx < sy, hx < hy) << shown(x) << " < " << shown(y);
    ASSERT_EQ(sx == sy, hx == hy) << shown(x) << " == " << shown(y);
    // Random x and y are seldom equal, so this exercises equality itself; it must be false when x
    // is a not-a-number.
    ASSERT_EQ(sx == sx, hx == hx) << shown(x);
    // Checked apart from less-than because with a not-a-number both are false, so neither can be
    // had by negating the other with its operands swapped.
    ASSERT_EQ(sx <= sy, hx <= hy) << shown(x) << " <= " << shown(y);
  }
}

#endif

}  // namespace
