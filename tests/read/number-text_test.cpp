// Integer and real texts: forms, errors, exact values, and the real
// conversion checked against an independent reference.
#include "read/number-text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

// The number a report shows for the error a conversion returns, 0 for none.
int number(IoError error) { return static_cast<int>(error); }

constexpr std::int32_t kUntouched = -999999;

struct IntegerCase {
  std::string text;
  std::int32_t value;  // expected when error is 0
  int error;
};

const IntegerCase kIntegerCases[] = {
    {"0", 0, 0},
    {"+7", 7, 0},
    {"-7", -7, 0},
    {"2147483647", 2147483647, 0},
    {"-2147483647", -2147483647, 0},
    {std::string(300, '0') + "2147483647", 2147483647, 0},
    {"-" + std::string(300, '0') + "5", -5, 0},
    // no digits at all
    {"", 0, 0},
    {"-", 0, 0},
    {"+", 0, 0},
    {"#", 0, 0},
    {"-#", 0, 0},
    {"10#", 0, 0},
    // radix forms give 32-bit patterns
    {"#10", 16, 0},
    {"#FF", 255, 0},
    {"#ff", 255, 0},
    {"8#17", 15, 0},
    {"2#101", 5, 0},
    {"36#zZ", 35 * 36 + 35, 0},
    {"#7FFFFFFF", 2147483647, 0},
    {"#FFFFFFFF", -1, 0},
    {"#80000000", INT_MIN, 0},
    {"-#80000000", INT_MIN, 0},
    {"-#FFFFFFFF", 1, 0},
    {"-8#17", -15, 0},
    {"#" + std::string(200, '0') + "FFFFFFFF", -1, 0},
    // magnitude
    {"2147483648", 0, 6100},
    {"-2147483648", 0, 6100},
    {"99999999999999999999999999", 0, 6100},
    {"#100000000", 0, 6100},
    {"2#" + std::string(33, '1'), 0, 6100},
    // characters outside the form, found before the magnitude
    {"3.0", 0, 6101},
    {"3E0", 0, 6101},
    {"1-", 0, 6101},
    {"--1", 0, 6101},
    {" 1", 0, 6101},
    {"99999999999999999999x", 0, 6101},
    {"8#8", 0, 6101},
    {"#G", 0, 6101},
    {"A#1", 0, 6101},
    {"\x1A", 0, 6101},
    // radix marks
    {"1#1", 0, 6303},
    {"0#1", 0, 6303},
    {"37#1", 0, 6303},
    {"99999999999999999999#1", 0, 6303},
    {"#1#2", 0, 6302},
    {"16##", 0, 6302},
};

TEST(ParseInteger, FormsValuesAndErrors) {
  for (const auto& c : kIntegerCases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    std::int32_t value = kUntouched;
    EXPECT_EQ(number(parseInteger(c.text, value)), c.error);
    EXPECT_EQ(value, c.error == 0 ? c.value : kUntouched);
  }
}

constexpr float kUntouchedReal = -999999.0f;

struct RealCase {
  std::string text;
  int impliedDecimals;
  int scaleFactor;
  float value;  // expected when error is 0
  int error;
};

const RealCase kRealCases[] = {
    {"150", 0, 0, 150.0f, 0},
    {"1.5E2", 0, 0, 150.0f, 0},
    {"1.5e2", 0, 0, 150.0f, 0},
    {"1.5D2", 0, 0, 150.0f, 0},
    {"1.5d+2", 0, 0, 150.0f, 0},
    {"1.5+2", 0, 0, 150.0f, 0},
    {"15-1", 0, 0, 1.5f, 0},
    {"2.5D-1", 0, 0, 0.25f, 0},
    {"-1.5", 0, 0, -1.5f, 0},
    {"+.5", 0, 0, 0.5f, 0},
    {"5.", 0, 0, 5.0f, 0},
    {"0.01", 0, 0, 0.01f, 0},
    // a mantissa without digits is zero, whatever well-formed exponent follows
    {"", 0, 0, 0.0f, 0},
    {"-", 0, 0, 0.0f, 0},
    {".", 0, 0, 0.0f, 0},
    {"-.", 0, 0, 0.0f, 0},
    {".E5", 0, 0, 0.0f, 0},
    {"E5", 0, 0, 0.0f, 0},
    {"0E999999999999", 0, 0, 0.0f, 0},
    // only 18 significant digits count; dropped ones before the point still
    // give the magnitude, leading zeros are not significant
    {"1234567890123456789012", 0, 0, static_cast<float>(1.23456789012345678e21), 0},
    {std::string(80, '0') + "1.5", 0, 0, 1.5f, 0},
    {"0." + std::string(40, '0') + "1234", 0, 0, static_cast<float>(1.234e-41), 0},
    // the range of a float
    {"3.4028234E38", 0, 0, FLT_MAX, 0},
    {"-3.4028234E38", 0, 0, -FLT_MAX, 0},
    {"3.4028235E38", 0, 0, 0.0f, 6104},
    {"-3.4028235E38", 0, 0, 0.0f, 6104},
    {"1E39", 0, 0, 0.0f, 6104},
    {"1E999999999999", 0, 0, 0.0f, 6104},
    {"1E-50", 0, 0, 0.0f, 0},
    {"1E-999999999999", 0, 0, 0.0f, 0},
    {"1E-45", 0, 0, std::bit_cast<float>(1u), 0},
    {"1.5E-40", 0, 0, static_cast<float>(1.5e-40), 0},
    {"1.17549435E-38", 0, 0, FLT_MIN, 0},
    // broken forms
    {"1.5E", 0, 0, 0.0f, 6103},
    {"1.5E+", 0, 0, 0.0f, 6103},
    {"1.5+", 0, 0, 0.0f, 6103},
    {"E", 0, 0, 0.0f, 6103},
    {"1.2.3", 0, 0, 0.0f, 6103},
    {".5.", 0, 0, 0.0f, 6103},
    {"1.5x", 0, 0, 0.0f, 6103},
    {"1,5", 0, 0, 0.0f, 6103},
    {"1.5E2.0", 0, 0, 0.0f, 6103},
    {"1.5E+-2", 0, 0, 0.0f, 6103},
    {"1 5", 0, 0, 0.0f, 6103},
    {"..5", 0, 0, 0.0f, 6102},
    {"-..5", 0, 0, 0.0f, 6102},
    {std::string(100, '1'), 0, 0, 0.0f, 6104},
    {"1" + std::string(100, '0'), 0, 0, 0.0f, 6103},
    {std::string(101, '.'), 0, 0, 0.0f, 6103},
    // implied decimals apply without a point; the scale factor without an exponent
    {"1234", 2, 0, 12.34f, 0},
    {"12.34", 2, 0, 12.34f, 0},
    {"1234E1", 2, 0, 123.4f, 0},
    {"-5", 3, 0, -0.005f, 0},
    {"1234", 2, 1, 1.234f, 0},
    {"1.5", 0, 2, 0.015f, 0},
    {"1.5", 0, -2, 150.0f, 0},
    {"1.5E0", 0, 2, 1.5f, 0},
    {"1", 45, 0, std::bit_cast<float>(1u), 0},
    {"34028235", 0, -31, 0.0f, 6104},
};

TEST(ParseReal, FormsValuesAndErrors) {
  for (const auto& c : kRealCases) {
    SCOPED_TRACE(c.text.substr(0, 40) + " d=" + std::to_string(c.impliedDecimals) +
                 " k=" + std::to_string(c.scaleFactor));
    float value = kUntouchedReal;
    EXPECT_EQ(number(parseReal(c.text, c.impliedDecimals, c.scaleFactor, value)), c.error);
    if (c.error == 0) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(value), std::bit_cast<std::uint32_t>(c.value))
          << value;
    } else {
      EXPECT_EQ(value, kUntouchedReal);
    }
  }
}

TEST(ParseReal, DropsDigitsAfterTheEighteenth) {
  // X = 1 + 2^-24 + 2^-53 = 1.00000005960464488641... lies halfway between
  // two doubles, and the lower one is halfway between two floats. The text's
  // first 18 digits lie below X and round down to that double and then, to
  // even, to 1.0; its 19th digit puts it above X, which would round up twice.
  const std::string text = "1.000000059604644887";
  float value = 0.0f;
  ASSERT_EQ(number(parseReal(text, 0, 0, value)), 0);
  EXPECT_EQ(value, 1.0f);
  EXPECT_EQ(static_cast<float>(std::strtod(text.c_str(), nullptr)), std::nextafter(1.0f, 2.0f));
}

TEST(ParseReal, NegativeZeroOnlyFromDigits) {
  float value = 1.0f;
  ASSERT_EQ(number(parseReal("-0.0", 0, 0, value)), 0);
  EXPECT_TRUE(std::signbit(value));
  ASSERT_EQ(number(parseReal("-", 0, 0, value)), 0);
  EXPECT_FALSE(std::signbit(value));
}

// The text of a random real with at most 18 significant digits, in one of
// the accepted spellings, and the same value spelled for strtod.
struct RandomReal {
  std::string text;
  std::string reference;
};

RandomReal makeRandomReal(std::mt19937_64& random) {
  auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  RandomReal r;
  int sign = pick(0, 2);
  if (sign == 1) r.text += '-';
  if (sign == 2) r.text += '+';
  std::string mantissa(static_cast<std::size_t>(pick(0, 3)), '0');
  int significant = pick(1, 18);
  for (int i = 0; i < significant; ++i) mantissa += static_cast<char>('0' + pick(i == 0 ? 1 : 0, 9));
  int point = pick(-1, static_cast<int>(mantissa.size()));
  if (point >= 0) mantissa.insert(static_cast<std::size_t>(point), ".");
  r.text += mantissa;
  r.reference = r.text;
  if (pick(0, 3) > 0) {
    int exponent = pick(-65, 45);
    static const char* const kLetters[] = {"E", "e", "D", "d", ""};
    const char* letter = kLetters[pick(0, 4)];
    std::string digits = std::to_string(std::abs(exponent));
    std::string signText = exponent < 0 ? "-" : (*letter == '\0' || pick(0, 1) ? "+" : "");
    r.text += letter + signText + digits;
    r.reference += "e" + signText + digits;
  }
  return r;
}

void expectLikeReference(const std::string& text, int d, int k, const std::string& reference) {
  double exact = std::strtod(reference.c_str(), nullptr);
  float value = kUntouchedReal;
  int error = number(parseReal(text, d, k, value));
  if (std::fabs(exact) > static_cast<double>(FLT_MAX)) {
    EXPECT_EQ(error, 6104) << text;
    return;
  }
  ASSERT_EQ(error, 0) << text;
  float expected = static_cast<float>(exact);
  if (expected == 0.0f) {
    EXPECT_EQ(value, 0.0f) << text;
  } else {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(value), std::bit_cast<std::uint32_t>(expected))
        << text << " gave " << value << ", reference " << expected;
  }
}

TEST(ParseReal, MatchesReferenceOnRandomTexts) {
  std::mt19937_64 random(20240611);
  for (int i = 0; i < 200000; ++i) {
    RandomReal r = makeRandomReal(random);
    expectLikeReference(r.text, 0, 0, r.reference);
    if (HasFailure()) return;
  }
}

TEST(ParseReal, ImpliedDecimalsAndScaleFactorMatchReference) {
  // Without a point and an exponent the field shifts the decimal exponent by
  // -(d + k), exactly: the reference gets the same digits with that exponent.
  std::mt19937_64 random(7);
  std::uniform_int_distribution<int> digit(0, 9), count(1, 12), shift(-40, 50), k(-5, 5);
  for (int i = 0; i < 100000; ++i) {
    std::string text;
    for (int n = count(random); n > 0; --n) text += static_cast<char>('0' + digit(random));
    int d = shift(random);
    int scale = k(random);
    expectLikeReference(text, d, scale, text + "e" + std::to_string(-(d + scale)));
    if (HasFailure()) return;
  }
}

}  // namespace

namespace {

// Where a text stops being short enough for one exact multiplication or
// division: digits around 2^53 and exponents around 22.
TEST(ParseReal, MatchesReferenceAtTheEdgesOfShortTexts) {
  const char* const kTexts[] = {
      "9007199254740992",   "9007199254740993",    "9007199254740994",
      "9007199254740993e-3", "9007199254740993e-22", "9007199254740991e-23",
      "1e22",               "1e23",                "3.4e-22",
      "1e-22",              "1e-23",               "123456789012345e22",
      "123456789012345e-22", "1234567890123456789e-10", ".3333333333333333333",
      "293.15",             "0.1",                 "16777217",
      "1.00000005960464477", "3.4028235e38",       "3.40282357e38",
  };
  for (const char* text : kTexts) expectLikeReference(text, 0, 0, text);
}

}  // namespace

namespace {

std::string_view withoutLeadingBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

// The one-pass conversion of plain fields must give what the full rules give
// for the same text, and must decline every other text. Random texts from
// the characters of plain fields and a few others.
TEST(ParsePlain, AgreesWithTheFullRules) {
  std::mt19937_64 random(99);
  const char kAlphabet[] = "  \t+-..0123456789000E,";
  std::uniform_int_distribution<std::size_t> letter(0, sizeof kAlphabet - 2), length(0, 18);
  std::uniform_int_distribution<int> d(0, 4), k(-2, 2);
  int plainIntegers = 0, plainReals = 0;
  for (int i = 0; i < 300000; ++i) {
    std::string text;
    for (std::size_t n = length(random); n > 0; --n) text += kAlphabet[letter(random)];
    const std::string_view trimmed = withoutLeadingBlanks(text);

    std::int32_t fast = kUntouched, full = kUntouched;
    if (parsePlainInteger(text, fast)) {
      ++plainIntegers;
      ASSERT_EQ(number(parseInteger(trimmed, full)), 0) << '"' << text << '"';
      ASSERT_EQ(fast, full) << '"' << text << '"';
    } else {
      ASSERT_EQ(fast, kUntouched);
    }

    const int decimals = d(random), scale = k(random);
    float fastReal = kUntouchedReal, fullReal = kUntouchedReal;
    if (parsePlainReal(text, decimals, scale, fastReal)) {
      ++plainReals;
      ASSERT_EQ(number(parseReal(trimmed, decimals, scale, fullReal)), 0) << '"' << text << '"';
      ASSERT_EQ(std::bit_cast<std::uint32_t>(fastReal), std::bit_cast<std::uint32_t>(fullReal))
          << '"' << text << '"';
    } else {
      ASSERT_EQ(std::bit_cast<std::uint32_t>(fastReal), std::bit_cast<std::uint32_t>(kUntouchedReal));
    }
  }
  EXPECT_GT(plainIntegers, 3000);
  EXPECT_GT(plainReals, 3000);
}

// Leading blanks, sometimes a minus, and count digits with a decimal point
// somewhere among them or none: a field as a tower record holds it.
std::string plainNumber(std::mt19937_64& random, int blanks, int count) {
  std::uniform_int_distribution<int> digit(0, 9);
  std::string text(static_cast<std::size_t>(blanks), ' ');
  if (digit(random) < 3) text += '-';
  const int point = std::uniform_int_distribution<int>(-1, count)(random);
  for (int j = 0; j < count; ++j) {
    if (j == point) text += '.';
    text += static_cast<char>('0' + digit(random));
  }
  return text;
}

// Texts of tower fields, all in the plain form: the one-pass conversion
// takes them, with the values of the full rules.
TEST(ParsePlain, TakesTheFieldsOfTowerRecords) {
  std::mt19937_64 random(5);
  std::uniform_int_distribution<int> digits(1, 15), digit(0, 9), blanks(0, 4), d(0, 3);
  for (int i = 0; i < 200000; ++i) {
    std::string text = plainNumber(random, blanks(random), digits(random));
    const int decimals = d(random);
    float fast = kUntouchedReal, full = kUntouchedReal;
    ASSERT_TRUE(parsePlainReal(text, decimals, 0, fast)) << '"' << text << '"';
    ASSERT_EQ(number(parseReal(withoutLeadingBlanks(text), decimals, 0, full)), 0);
    ASSERT_EQ(std::bit_cast<std::uint32_t>(fast), std::bit_cast<std::uint32_t>(full)) << text;
  }
}

// Fields with an exponent, as the wide form of the tower records holds
// them, and texts made of the characters around an exponent: what the
// one-pass conversion takes, it takes with the value of the full rules, and
// it takes the ordinary ones.
TEST(ParsePlain, ExponentsAgreeWithTheFullRules) {
  std::mt19937_64 random(16);
  std::uniform_int_distribution<int> digits(1, 12), digit(0, 9), blanks(0, 3), d(0, 3), k(-2, 2);
  std::uniform_int_distribution<int> exponentDigits(1, 4), letter(0, 3);
  const char kLetters[] = "EeDd";
  int taken = 0;
  for (int i = 0; i < 200000; ++i) {
    std::string text = plainNumber(random, blanks(random), digits(random));
    text += kLetters[letter(random)];
    if (const int sign = digit(random); sign < 6) text += sign < 3 ? '-' : '+';
    for (int j = exponentDigits(random); j > 0; --j)
      text += static_cast<char>('0' + (j == 1 ? digit(random) : digit(random) % 3));
    const int decimals = d(random), scale = k(random);
    float fast = kUntouchedReal, full = kUntouchedReal;
    if (parsePlainReal(text, decimals, scale, fast)) {
      ++taken;
      ASSERT_EQ(number(parseReal(withoutLeadingBlanks(text), decimals, scale, full)), 0) << text;
      ASSERT_EQ(std::bit_cast<std::uint32_t>(fast), std::bit_cast<std::uint32_t>(full)) << text;
    } else {
      ASSERT_EQ(std::bit_cast<std::uint32_t>(fast), std::bit_cast<std::uint32_t>(kUntouchedReal));
    }
  }
  EXPECT_GT(taken, 100000);

  const char kAlphabet[] = " +-.0123456789EeDd";
  std::uniform_int_distribution<std::size_t> any(0, sizeof kAlphabet - 2), length(0, 10);
  for (int i = 0; i < 300000; ++i) {
    std::string text;
    for (std::size_t n = length(random); n > 0; --n) text += kAlphabet[any(random)];
    const int decimals = d(random), scale = k(random);
    float fast = kUntouchedReal, full = kUntouchedReal;
    if (parsePlainReal(text, decimals, scale, fast)) {
      ASSERT_EQ(number(parseReal(withoutLeadingBlanks(text), decimals, scale, full)), 0)
          << '"' << text << '"';
      ASSERT_EQ(std::bit_cast<std::uint32_t>(fast), std::bit_cast<std::uint32_t>(full))
          << '"' << text << '"';
    }
  }
  // The wide form's own fields.
  for (const char* text : {"  0.29315000E+03", " -0.34200000E+01", "  0.10000000E-09",
                           "  0.12345678D+00", "  1.5e2", "  15E1"}) {
    float fast = kUntouchedReal, full = kUntouchedReal;
    EXPECT_TRUE(parsePlainReal(text, 8, 0, fast)) << text;
    ASSERT_EQ(number(parseReal(withoutLeadingBlanks(text), 8, 0, full)), 0) << text;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(fast), std::bit_cast<std::uint32_t>(full)) << text;
  }
}

// Decimal texts a hair from halfway between two floats, where the one-pass
// conversion must not round otherwise than the division of the full rules:
// fifteen digits after the point of a value halfway between neighbouring
// floats below 1, and its neighbours in the last digit; then texts of every
// length of fraction.
TEST(ParsePlain, ValuesNearlyHalfwayBetweenFloats) {
  std::mt19937_64 random(2);
  std::uniform_int_distribution<std::uint32_t> bits(0x3DCCCCCDu, 0x3F7FFFFFu);  // 0.1 to 1
  char text[40];
  for (int i = 0; i < 100000; ++i) {
    const float low = std::bit_cast<float>(bits(random));
    const double halfway = (static_cast<double>(low) +
                            static_cast<double>(std::nextafter(low, 2.0f))) / 2;
    const auto digits = static_cast<std::int64_t>(std::llround(halfway * 1e15));
    for (std::int64_t m = digits - 2; m <= digits + 2; ++m) {
      std::snprintf(text, sizeof text, ".%015lld", static_cast<long long>(m));
      float fast = kUntouchedReal, full = kUntouchedReal;
      ASSERT_TRUE(parsePlainReal(text, 0, 0, fast)) << text;
      ASSERT_EQ(number(parseReal(text, 0, 0, full)), 0) << text;
      ASSERT_EQ(std::bit_cast<std::uint32_t>(fast), std::bit_cast<std::uint32_t>(full)) << text;
    }
  }
  std::uniform_int_distribution<std::uint64_t> mantissa(1, 999999999999999ull);
  std::uniform_int_distribution<int> point(0, 15);
  for (int i = 0; i < 200000; ++i) {
    std::string digits = std::to_string(mantissa(random));
    digits.insert(digits.size() - std::min<std::size_t>(digits.size(), point(random)), ".");
    float fast = kUntouchedReal, full = kUntouchedReal;
    ASSERT_TRUE(parsePlainReal(digits, 0, 0, fast)) << digits;
    ASSERT_EQ(number(parseReal(digits, 0, 0, full)), 0) << digits;
    ASSERT_EQ(std::bit_cast<std::uint32_t>(fast), std::bit_cast<std::uint32_t>(full)) << digits;
  }
}

}  // namespace
