// Integer and fixed-point fields: the listed values, the edges of the
// layout, and F10.3 over many reals against an exact decimal reference.
#include "write/edit-output.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "write/fixed-field-reference.h"

namespace {

struct IntCase {
  std::int32_t value;
  int width;
  std::string_view text;
};

constexpr IntCase kIntCases[] = {
    {0, 5, "    0"},
    {-5, 5, "   -5"},
    {182, 5, "  182"},
    {99999, 5, "99999"},
    {-9999, 5, "-9999"},
    {100000, 5, "*****"},
    {123456, 5, "*****"},
    {-12345, 5, "*****"},
    {5, 3, "  5"},
    {999, 3, "999"},
    {1000, 3, "***"},
    {7, 2, " 7"},
    {-5, 2, "-5"},
    {100, 2, "**"},
    {-10, 2, "**"},
    {2147483647, 11, " 2147483647"},
    {std::numeric_limits<std::int32_t>::min(), 11, "-2147483648"},
    {std::numeric_limits<std::int32_t>::min(), 10, "**********"},
    {3, 0, ""},
};

TEST(EditOutput, IntegerFields) {
  for (const auto& c : kIntCases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(editInteger(c.value, c.width), c.text);
  }
}

struct FixedCase {
  float value;
  int width;
  int decimals;
  std::string_view text;
};

const FixedCase kFixedCases[] = {
    {0.5f, 10, 3, "      .500"},
    {-0.5f, 10, 3, "     -.500"},
    {0.0f, 10, 3, "      .000"},
    {-0.0f, 10, 3, "      .000"},
    {-0.0004f, 10, 3, "      .000"},
    {0.0009f, 10, 3, "      .001"},
    {9.9996f, 10, 3, "    10.000"},
    {0.0996f, 10, 3, "      .100"},
    {145.698f, 10, 3, "   145.698"},
    {-0.1152f, 10, 3, "     -.115"},
    {0.0326f, 10, 3, "      .033"},
    // Decided by the exact stored value, not by the decimal written.
    {0.0015f, 10, 3, "      .002"},
    {0.0025f, 10, 3, "      .002"},
    {0.0005f, 10, 3, "      .001"},
    // No more than 7 significant digits come from a 32-bit real.
    {123456.789f, 10, 3, "123456.800"},
    {-12345.678f, 10, 3, "-12345.680"},
    {123456.75f, 10, 3, "123456.800"},
    {999999.9375f, 10, 3, "999999.900"},
    {-99999.9f, 10, 3, "-99999.900"},
    // Too wide for the field.
    {1234567.0f, 10, 3, "**********"},
    {999999.9995f, 10, 3, "**********"},
    {-100000.0f, 10, 3, "**********"},
    {1234567.8f, 10, 3, "**********"},
    // A negative value that shows as zero loses its sign; one that rounds
    // away from zero keeps it.
    {-0.0005f, 10, 3, "     -.001"},
    {-1e-30f, 10, 3, "      .000"},
    // No decimals, and fields no wider than their text.
    {0.4f, 5, 0, "   0."},
    {0.5f, 5, 0, "   1."},
    {-0.4f, 5, 0, "   0."},
    {-0.6f, 5, 0, "  -1."},
    {0.04f, 5, 0, "   0."},
    {12.5f, 4, 0, " 13."},
    {145.698f, 7, 3, "145.698"},
    {145.698f, 6, 3, "******"},
    {-0.5f, 4, 3, "****"},
    {0.5f, 4, 3, ".500"},
    // Positions beyond the seventh digit, or beyond a short D, show "0".
    {1.5f, 12, 8, "  1.50000000"},
    {0.1f, 12, 9, "  .100000000"},
    {3.0e20f, 25, 2, " 300000000000000000000.00"},
    {std::numeric_limits<float>::max(), 45, 1,
     "    340282300000000000000000000000000000000.0"},
    {std::numeric_limits<float>::denorm_min(), 10, 3, "      .000"},
    {0.0f, 5, 0, "   0."},
};

TEST(EditOutput, FixedFields) {
  for (const auto& c : kFixedCases) {
    SCOPED_TRACE(testing::Message() << c.value << " F" << c.width << "." << c.decimals);
    EXPECT_EQ(editFixed(c.value, c.width, c.decimals), c.text);
  }
}

struct NotFiniteCase {
  std::uint32_t bits;
  int width;
  std::string_view text;
};

constexpr NotFiniteCase kNotFiniteCases[] = {
    {0x7F800000u, 10, "1#INF....."},
    {0xFF800000u, 10, "1#INF....."},
    {0x7FC00000u, 10, "1#NAN....."},
    {0x7F800001u, 6, "1#NAN."},
    {0xFFC00000u, 10, "1#IND....."},
    {0x7F800000u, 5, "1#INF"},
    {0xFFC00000u, 3, "1#I"},
};

TEST(EditOutput, ValuesThatAreNotFinite) {
  for (const auto& c : kNotFiniteCases) {
    SCOPED_TRACE(c.bits);
    EXPECT_EQ(editFixed(std::bit_cast<float>(c.bits), c.width, 3), c.text);
  }
}

TEST(EditOutput, FixedFieldsMatchAnExactReference) {
  struct Layout {
    int width;
    int decimals;
  };
  constexpr Layout kLayouts[] = {{10, 3}, {12, 6}, {8, 0}, {24, 12}};
  std::mt19937 random(7);
  std::uniform_int_distribution<std::uint32_t> fraction(0, 0x7FFFFF);
  std::uniform_int_distribution<std::uint32_t> exponent(127 - 16, 127 + 24);
  std::uniform_int_distribution<std::int32_t> thousandths(-2000000, 2000000);
  std::vector<float> values;
  for (int i = 0; i < 20000; ++i) {
    std::uint32_t sign = (random() & 1u) << 31;
    values.push_back(std::bit_cast<float>(sign | exponent(random) << 23 | fraction(random)));
    // Halfway points of the third decimal and their neighbours.
    float half = (static_cast<float>(thousandths(random)) + 0.5f) / 1000.0f;
    values.push_back(half);
    values.push_back(std::nextafter(half, 0.0f));
    values.push_back(std::nextafter(half, 1e9f));
  }
  int failures = 0;
  for (const auto& layout : kLayouts) {
    for (float x : values) {
      std::string expected = referenceField(x, layout.width, layout.decimals);
      std::string actual = editFixed(x, layout.width, layout.decimals);
      if (actual != expected && ++failures <= 10)
        ADD_FAILURE() << std::hexfloat << x << " F" << layout.width << "." << layout.decimals
                      << ": \"" << actual << "\" != \"" << expected << "\"";
    }
  }
}

}  // namespace

namespace {

// A field edited in place and the same text edited without its blanks, then
// right-justified, must be the same characters.
TEST(EditOutput, TextsWithoutBlanksMatchTheFields) {
  std::mt19937 random(11);
  for (int i = 0; i < 200000; ++i) {
    const float x = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    const auto value = static_cast<std::int32_t>(random()) >> (random() % 32);
    const int w = static_cast<int>(random() % 14);
    const int d = w > 0 ? static_cast<int>(random() % static_cast<unsigned>(w)) : 0;
    char text[16];
    std::size_t length = editFixedText(x, w, d, text);
    ASSERT_EQ(std::string(static_cast<std::size_t>(w) - length, ' ') + std::string(text, length),
              editFixed(x, w, d))
        << std::hexfloat << x << " F" << w << "." << d;
    length = editIntegerText(value, w, text);
    ASSERT_EQ(std::string(static_cast<std::size_t>(w) - length, ' ') + std::string(text, length),
              editInteger(value, w))
        << value << " I" << w;
  }
}

}  // namespace

namespace {

// The reals that most fields meet, from 1e-5 to 2^23, with every number of
// decimals up to 9 and the halfway points of each: decided by the exact
// value as the reference decides them.
TEST(EditOutput, FixedFieldsOfOrdinaryRealsMatchTheReference) {
  std::mt19937 random(2024);
  std::uniform_int_distribution<std::uint32_t> fraction(0, 0x7FFFFF), exponent(108, 150);
  std::uniform_int_distribution<int> decimals(0, 9);
  int failures = 0;
  for (int i = 0; i < 60000; ++i) {
    const int d = decimals(random);
    const std::uint32_t sign = (random() & 1u) << 31;
    float x = std::bit_cast<float>(sign | exponent(random) << 23 | fraction(random));
    // Also a halfway point of the last decimal and its neighbours.
    const float unit = std::pow(10.0f, static_cast<float>(-d));
    const float half = (std::floor(x / unit) + 0.5f) * unit;
    for (float v : {x, half, std::nextafter(half, 0.0f), std::nextafter(half, 1e9f)}) {
      std::string expected = referenceField(v, 20, d);
      std::string actual = editFixed(v, 20, d);
      if (actual != expected && ++failures <= 10)
        ADD_FAILURE() << std::hexfloat << v << " F20." << d << ": \"" << actual << "\" != \""
                      << expected << "\"";
    }
  }
}

// The hourly line laid out at once must be the eight fields laid out one by
// one: every value a field meets, the edges of the fast cases (four digits
// and a sign for I5, the seventh digit, the width of ten, halfway points of
// the third decimal) and the values that take the general editors.
std::string fieldByField(std::int32_t IDAY, std::int32_t IHOUR, const std::array<float, 6>& v) {
  std::string line = editInteger(IDAY, 5) + editInteger(IHOUR, 5);
  for (float x : v) line += editFixed(x, 10, 3);
  return line;
}

std::string lineAtOnce(std::int32_t IDAY, std::int32_t IHOUR, const std::array<float, 6>& v) {
  std::string line(71, '\x7f');
  editHourlyLine(IDAY, IHOUR, v, line.data());
  EXPECT_EQ(line[70], '\x7f') << "the line is 70 characters";
  line.resize(70);
  return line;
}

constexpr std::int32_t kLineIntegers[] = {0,     1,      -1,     9,       -9,    182,
                                          9999,  10000,  99999,  100000,  -999,  -1000,
                                          -9999, -10000, 123456, 2147483647, -2147483647 - 1};

const float kLineReals[] = {
    0.0f, -0.0f, 0.5f, -0.5f, 0.0004f, -0.0004f, 0.0005f, 0.0009f, 0.0015f, 0.0025f,
    // The least reals that show ".001" and "-.001", and those just below.
    -0.0005f, std::nextafter(0.0005f, 0.0f), std::nextafter(-0.0005f, 0.0f),
    std::nextafter(0.0005f, 1.0f), std::nextafter(-0.0005f, -1.0f), 1e-30f, -1e-30f,
    // Exact halfway points of the third decimal, and values around 10^4.
    0.0625f, -0.0625f, 0.1875f, 0.0078125f, 1234.5625f, 9999.9375f, 9999.9995f, 9999.999f,
    10000.0f, -9999.9995f, 8192.0f, 8191.9995f, 16383.999f,
    9.9996f, -9.9996f, 0.0996f, 145.698f, -0.1152f, 299.55878f, 1e-5f, 9.99e-6f,
    999.9995f, 9999.9995f, 99999.99f, 123456.789f, -12345.678f, 123456.75f, 999999.9375f,
    999999.9995f, 1000000.0f, -99999.9f, -100000.0f, 8388607.5f, 8388608.0f, 1234567.8f,
    std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min(),
    std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity(),
    -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
    std::bit_cast<float>(0xFFC00000u)};

TEST(EditOutput, HourlyLineAtOnceEqualsItsFields) {
  for (std::int32_t integer : kLineIntegers) {
    for (float x : kLineReals) {
      const std::array<float, 6> v{x, -x, x, x * 10, x / 10, x};
      SCOPED_TRACE(testing::Message() << integer << " " << std::hexfloat << x);
      EXPECT_EQ(lineAtOnce(integer, ~integer, v), fieldByField(integer, ~integer, v));
    }
  }
  std::mt19937 random(72);
  std::uniform_int_distribution<std::uint32_t> anyBits;
  std::uniform_int_distribution<std::uint32_t> fraction(0, 0x7FFFFF), exponent(100, 155);
  std::uniform_int_distribution<std::int32_t> hours(-12000, 120000);
  int failures = 0;
  for (int i = 0; i < 40000; ++i) {
    std::array<float, 6> v;
    for (float& x : v) {
      const std::uint32_t sign = (random() & 1u) << 31;
      x = std::bit_cast<float>(sign | exponent(random) << 23 | fraction(random));
    }
    // A halfway point of the third decimal and its neighbours, and any bits.
    const float half = (std::floor(v[0] * 1000.0f) + 0.5f) / 1000.0f;
    v[1] = half;
    v[2] = std::nextafter(half, 0.0f);
    v[3] = std::nextafter(half, 1e9f);
    v[4] = std::bit_cast<float>(anyBits(random));
    const std::int32_t IDAY = hours(random);
    const std::int32_t IHOUR = static_cast<std::int32_t>(anyBits(random)) >> (random() % 32);
    const std::string expected = fieldByField(IDAY, IHOUR, v);
    const std::string actual = lineAtOnce(IDAY, IHOUR, v);
    if (actual != expected && ++failures <= 10)
      ADD_FAILURE() << "\"" << actual << "\" != \"" << expected << "\"";
  }
}

}  // namespace

namespace {

// The fast fields of the hourly line lay out the digits they show without
// the general editors: every shown value of F10.3 below 10^4 in magnitude
// (k thousandths, k below 10^7: the real nearest k/1000 lies less than
// half a thousandth from it, so it shows k), of either sign, and every I5 value of at
// most four digits or three and a sign, with their neighbours just outside
// the fast range, must come out as the fields edited one by one.
TEST(EditOutput, HourlyLineShowsEveryValueOfItsFastFieldsAsItsFields) {
  int failures = 0;
  auto check = [&](std::int32_t IDAY, std::int32_t IHOUR, const std::array<float, 6>& v) {
    const std::string expected = fieldByField(IDAY, IHOUR, v);
    const std::string actual = lineAtOnce(IDAY, IHOUR, v);
    if (actual != expected && ++failures <= 10)
      ADD_FAILURE() << "\"" << actual << "\" != \"" << expected << "\"";
  };
  constexpr std::int32_t kThousandths = 10000000;
  for (std::int32_t k = 0; k < kThousandths; k += 3) {
    const auto at = [&](std::int32_t j) {
      return static_cast<float>(static_cast<double>(j < kThousandths ? j : 0) / 1000.0);
    };
    const std::array<float, 6> v{at(k), -at(k), at(k + 1), -at(k + 1), at(k + 2), -at(k + 2)};
    const std::int32_t integer = k % 11000 - 1001;
    check(integer, -1 - integer, v);
  }
}

}  // namespace
