// Decimals rounded to doubles and floats: listed edge cases, the exact
// halfway points between neighbouring values (and just off them), random
// texts against the C++ library's reading, and the float shortcut against
// the exact conversion.
#include "arithmetic/nearest-binary.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// A decimal as digits·10^exponent.
struct Decimal {
  std::string digits;
  long exponent{0};
};

// The exact decimal of m·2^power, worked out digit by digit here: m·2^power
// for power >= 0, else m·5^-power·10^power.
Decimal dyadic(std::uint64_t m, int power) {
  std::vector<std::uint32_t> limbs;  // base 10^9, least significant first
  for (std::uint64_t v = m; v != 0; v /= 1000000000u)
    limbs.push_back(static_cast<std::uint32_t>(v % 1000000000u));
  auto times = [&](std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (auto& limb : limbs) {
      const std::uint64_t product = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(product % 1000000000u);
      carry = product / 1000000000u;
    }
    for (; carry != 0; carry /= 1000000000u)
      limbs.push_back(static_cast<std::uint32_t>(carry % 1000000000u));
  };
  for (int i = 0; i < std::abs(power); ++i) times(power > 0 ? 2 : 5);
  Decimal d;
  d.exponent = power < 0 ? power : 0;
  for (auto it = limbs.rbegin(); it != limbs.rend(); ++it) {
    std::string part = std::to_string(*it);
    if (it != limbs.rbegin()) part.insert(0, 9 - part.size(), '0');
    d.digits += part;
  }
  if (d.digits.empty()) d.digits = "0";
  return d;
}

// The decimal one unit of a further digit above or below d: just off it.
Decimal nudged(Decimal d, bool up) {
  d.digits += up ? "1" : "0";
  d.exponent -= 1;
  if (!up) {
    std::size_t i = d.digits.size() - 1;
    while (d.digits[i] == '0') d.digits[i--] = '9';
    --d.digits[i];
  }
  return d;
}

std::uint64_t bitsOf(double x) { return std::bit_cast<std::uint64_t>(x); }
std::uint32_t bitsOf(float x) { return std::bit_cast<std::uint32_t>(x); }

std::string textOf(const Decimal& d) { return d.digits + "e" + std::to_string(d.exponent); }

template <typename Real>
struct Listed {
  Decimal decimal;
  Real expected;
};

template <typename Real>
void checkListed(const std::vector<Listed<Real>>& cases, Real (*nearest)(std::string_view, long)) {
  for (const auto& c : cases) {
    SCOPED_TRACE(textOf(c.decimal));
    EXPECT_EQ(bitsOf(nearest(c.decimal.digits, c.decimal.exponent)), bitsOf(c.expected));
  }
}

// Halfway between 2^53 and its upper neighbour, and just off it; the least
// denormal and half of it; the largest double and the rounding to infinity.
TEST(NearestDouble, ListedValues) {
  const Decimal halfMinimum = dyadic(1, -1075);
  const Decimal aboveLargest = dyadic((std::uint64_t{1} << 54) - 1, 970);  // halfway to 2^1024
  checkListed<double>({
      {{"", 0}, 0.0},
      {{"0000", 12}, 0.0},
      {{"1", 0}, 1.0},
      {{"000100", -2}, 1.0},
      {{"1" + std::string(799, '0'), -799}, 1.0},
      {{"9007199254740993", 0}, 0x1p53},
      {{"9007199254740995", 0}, 0x1.0000000000002p53},
      {{"90071992547409930000000000000000000000001", -25}, 0x1.0000000000001p53},
      {{"1", 23}, 1e23},
      {{"8", -1}, 0.8},
      {{"22250738585072009", -324}, 0x0.fffffffffffffp-1022},
      {{"22250738585072014", -324}, 0x1p-1022},
      {{"49406564584124654", -340}, 0x1p-1074},
      {halfMinimum, 0.0},
      {nudged(halfMinimum, true), 0x1p-1074},
      {{"17976931348623157", 292}, DBL_MAX},
      {nudged(aboveLargest, false), DBL_MAX},
      {aboveLargest, std::numeric_limits<double>::infinity()},
      {{"1", 309}, std::numeric_limits<double>::infinity()},
      {{"1", -324}, 0.0},
      {{"1", LONG_MAX}, std::numeric_limits<double>::infinity()},
      {{"1", LONG_MIN}, 0.0},
      {{"123", 100000}, std::numeric_limits<double>::infinity()},
  }, nearestDouble);
  EXPECT_EQ(bitsOf(nearestDouble(std::uint64_t{18446744073709551615u}, -19)),
            bitsOf(1.8446744073709551615));
  EXPECT_EQ(bitsOf(nearestDouble(std::uint64_t{0}, 5)), bitsOf(0.0));
}

// 2^24 + 1 and + 3 halfway between floats; a decimal whose nearest double is
// a halfway point between floats although it is not, where rounding twice
// would go wrong; the float range's ends.
TEST(NearestFloat, ListedValues) {
  const Decimal aboveOneHalfway = dyadic((std::uint64_t{1} << 60) + (std::uint64_t{1} << 36) + 1, -60);
  const Decimal halfMinimum = dyadic(1, -150);
  const Decimal aboveLargest = dyadic((std::uint64_t{1} << 25) - 1, 103);  // halfway to 2^128
  checkListed<float>({
      {{"", 0}, 0.0f},
      {{"16777217", 0}, 0x1p24f},
      {{"16777219", 0}, 0x1.000004p24f},
      {{"167772170000000000000000000001", -22}, 0x1.000002p24f},
      {aboveOneHalfway, 0x1.000002p0f},
      {{"1000000059604644775390625", -24}, 1.0f},
      {halfMinimum, 0.0f},
      {nudged(halfMinimum, true), 0x1p-149f},
      {{"1", -45}, 0x1p-149f},
      {{"1", -46}, 0.0f},
      {{"11754942", -45}, 0x0.fffffep-126f},
      {{"11754944", -45}, 0x1p-126f},
      {{"34028235", 31}, FLT_MAX},
      {nudged(aboveLargest, false), FLT_MAX},
      {aboveLargest, std::numeric_limits<float>::infinity()},
      {{"1", 39}, std::numeric_limits<float>::infinity()},
      {{"1", LONG_MAX}, std::numeric_limits<float>::infinity()},
  }, nearestFloat);
  // Read through the double nearest to it, the decimal above lands on the
  // halfway point 1 + 2^-24 and then on 1 by the tie: the one rounding does
  // not.
  EXPECT_EQ(static_cast<float>(nearestDouble(aboveOneHalfway.digits, aboveOneHalfway.exponent)),
            1.0f);
}

// Every halfway point between two neighbouring values is a tie that goes to
// the even one, and a unit of one more digit either way decides it: for
// random values of every binade, denormals included.
template <typename Real, typename Bits>
void checkHalfwayPoints(Real (*nearest)(std::string_view, long), int precision, int leastPower,
                        Bits exponentField) {
  std::mt19937_64 random(20240712);
  for (int i = 0; i < 3000; ++i) {
    Bits bits = static_cast<Bits>(random());
    bits &= static_cast<Bits>(~(Bits{1} << (sizeof(Bits) * 8 - 1)));  // positive
    if ((bits & exponentField) == exponentField) continue;              // not finite
    if (i % 4 == 0) bits %= Bits{1} << (precision + 2);                  // near the denormals
    const Real low = std::bit_cast<Real>(bits);
    const Real high = std::bit_cast<Real>(static_cast<Bits>(bits + 1));
    if (!std::isfinite(high)) continue;
    // low = m·2^e, the midpoint (2m+1)·2^(e-1).
    int e = 0;
    const Real fraction = std::frexp(low, &e);
    std::uint64_t m = static_cast<std::uint64_t>(std::ldexp(fraction, precision));
    e -= precision;
    if (e < leastPower) {
      m >>= leastPower - e;
      e = leastPower;
    }
    if (low == 0) {
      m = 0;
      e = leastPower;
    }
    const Decimal half = dyadic(2 * m + 1, e - 1);
    SCOPED_TRACE(textOf(half));
    const Real even = (bits & 1) == 0 ? low : high;
    EXPECT_EQ(nearest(half.digits, half.exponent), even);
    const Decimal above = nudged(half, true), below = nudged(half, false);
    EXPECT_EQ(nearest(above.digits, above.exponent), high);
    EXPECT_EQ(nearest(below.digits, below.exponent), low);
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(NearestDouble, HalfwayPointsGoToTheEvenNeighbour) {
  checkHalfwayPoints<double, std::uint64_t>(nearestDouble, 53, -1074, 0x7FF0000000000000u);
}

TEST(NearestFloat, HalfwayPointsGoToTheEvenNeighbour) {
  checkHalfwayPoints<float, std::uint32_t>(nearestFloat, 24, -149, 0x7F800000u);
}

// The C++ library reads the same texts; where it says the value is out of
// range, the nearest value is zero or an infinity.
template <typename Real>
void expectLikeLibrary(const std::string& digits, long exponent, Real got) {
  const std::string text = (digits.empty() ? "0" : digits) + "e" + std::to_string(exponent);
  Real expected = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), expected);
  ASSERT_EQ(end, text.data() + text.size()) << text;
  if (error == std::errc::result_out_of_range) {
    const std::size_t first = digits.find_first_not_of('0');
    const bool tiny = static_cast<long>(digits.size() - first) + exponent <= 0;
    expected = tiny ? Real(0) : std::numeric_limits<Real>::infinity();
  }
  EXPECT_EQ(got, expected) << text;
  EXPECT_EQ(std::signbit(got), false) << text;
}

TEST(NearestBinary, MatchesTheLibraryOnRandomTexts) {
  std::mt19937_64 random(20240713);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  for (int i = 0; i < 100000; ++i) {
    std::string digits(static_cast<std::size_t>(pick(0, 2)), '0');
    const int count = pick(1, i % 10 == 0 ? 60 : 20);
    for (int k = 0; k < count; ++k) digits += static_cast<char>('0' + pick(k == 0 ? 1 : 0, 9));
    const long doubleExponent = pick(-345 - count, 310 - count);
    expectLikeLibrary(digits, doubleExponent, nearestDouble(digits, doubleExponent));
    const long floatExponent = pick(-48 - count, 40 - count);
    expectLikeLibrary(digits, floatExponent, nearestFloat(digits, floatExponent));
    if (HasFailure()) return;
  }
}

// The shortcut of the float conversion gives what the exact one gives: on
// random mantissas, on those at its edges (2^53, exponents 22) and on
// decimals next to the halfway points between floats, whose nearest doubles
// are those halfway points more often than not.
TEST(NearestFloat, ShortcutMatchesTheExactConversion) {
  std::mt19937_64 random(20240714);
  auto check = [](std::uint64_t mantissa, long exponent) {
    const std::string digits = std::to_string(mantissa);
    ASSERT_EQ(bitsOf(nearestFloat(mantissa, exponent)), bitsOf(nearestFloat(digits, exponent)))
        << digits << "e" << exponent;
  };
  for (int i = 0; i < 200000; ++i) {
    const int length = 1 + static_cast<int>(random() % 19);
    std::uint64_t mantissa = random() % 10000000000000000000u;
    while (mantissa >= 10 && std::to_string(mantissa).size() > static_cast<std::size_t>(length))
      mantissa /= 10;
    check(mantissa, static_cast<long>(random() % 61) - 30);
    if (HasFailure()) return;
  }
  for (std::uint64_t mantissa : {std::uint64_t{1} << 53, (std::uint64_t{1} << 53) - 1,
                                 (std::uint64_t{1} << 53) + 1, std::uint64_t{16777217}})
    for (long exponent : {-23L, -22L, -21L, 0L, 21L, 22L, 23L}) check(mantissa, exponent);
  int halfwayDoubles = 0;
  for (int i = 0; i < 20000; ++i) {
    const auto bits = static_cast<std::uint32_t>(random() % 0x7F000000u);
    const double low = std::bit_cast<float>(bits);
    const double high = std::bit_cast<float>(bits + 1);
    const double half = (low + high) / 2;  // exact in double
    // The 16-digit decimals nearest the halfway point.
    const int power = 15 - static_cast<int>(std::floor(std::log10(half)));
    if (power < -22 || power > 22) continue;
    const auto scaled = static_cast<std::uint64_t>(std::llround(half * std::pow(10.0, power)));
    for (std::uint64_t mantissa : {scaled - 1, scaled, scaled + 1}) {
      const double r = static_cast<double>(mantissa) / std::pow(10.0, power);
      halfwayDoubles += power >= 0 && r == half;
      check(mantissa, -power);
    }
    if (HasFailure()) return;
  }
  EXPECT_GT(halfwayDoubles, 100) << "the decimals did not reach the halfway points";
}

// The product with the reciprocal power, where it vouches, gives the float
// of the quotient's double: on random decimal fractions of every length,
// and on those nearest the points halfway between two floats, where it
// must decline.
TEST(NearestFloat, ProductWithTheReciprocalIsTheQuotientsFloat) {
  std::mt19937_64 random(20270102);
  long vouched = 0, declined = 0;
  auto check = [&](std::uint64_t mantissa, long exponent) {
    float stored = 0.0f;
    if (!floatOfNearestDoubleAtOnce(mantissa, exponent, stored)) {
      ++declined;
      return;
    }
    ++vouched;
    double quotient = 0.0;
    ASSERT_TRUE(nearestDoubleAtOnce(mantissa, exponent, quotient));
    ASSERT_EQ(bitsOf(stored), bitsOf(static_cast<float>(quotient))) << mantissa << "e" << exponent;
  };
  for (int i = 0; i < 1000000; ++i) {
    const int length = 1 + static_cast<int>(random() % 16);
    std::uint64_t mantissa = random() % 10000000000000000u;
    while (mantissa >= 10 && std::to_string(mantissa).size() > static_cast<std::size_t>(length))
      mantissa /= 10;
    check(mantissa, -1 - static_cast<long>(random() % 22));
    if (HasFailure()) return;
  }
  EXPECT_GT(vouched, 990000);
  // Beyond the shortcut it never vouches.
  float unused = 0.0f;
  EXPECT_FALSE(floatOfNearestDoubleAtOnce(0, -3, unused));
  EXPECT_FALSE(floatOfNearestDoubleAtOnce(12345, 0, unused));
  EXPECT_FALSE(floatOfNearestDoubleAtOnce(12345, -23, unused));
  EXPECT_FALSE(floatOfNearestDoubleAtOnce((std::uint64_t{1} << 53) + 1, -3, unused));
  declined = 0;
  for (int i = 0; i < 20000; ++i) {
    const auto bits = static_cast<std::uint32_t>(random() % 0x7F000000u);
    const double half = (static_cast<double>(std::bit_cast<float>(bits)) +
                         static_cast<double>(std::bit_cast<float>(bits + 1))) / 2;
    const int power = 15 - static_cast<int>(std::floor(std::log10(half)));
    if (power < 1 || power > 22) continue;
    const auto scaled = static_cast<std::uint64_t>(std::llround(half * std::pow(10.0, power)));
    for (std::uint64_t mantissa = scaled - 3; mantissa <= scaled + 3; ++mantissa)
      check(mantissa, -power);
    if (HasFailure()) return;
  }
  EXPECT_GT(declined, 1000) << "the decimals did not come near the halfway points";
}

}  // namespace
