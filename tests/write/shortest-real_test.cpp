// The shortest decimal text of 32-bit reals, held against the C++
// library's shortest form (std::to_chars) over listed values, whole binades,
// a stride through every binade, the powers of two and random patterns.
#include "write/shortest-real.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "write/float-sweep.h"

namespace {

std::string libraryText(float x) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, x);
  return std::string(text, result.ptr);
}

std::string compareWithLibrary(float x) {
  const std::string expected = libraryText(x);
  const std::string actual = shortestReal(x);
  return actual == expected ? "" : actual + " != " + expected;
}

// The forms, the choice between them (a tie goes to the fixed form), whole
// numbers beyond their shortest digits, the range's ends and the values
// that are no numbers.
TEST(ShortestReal, ListedValues) {
  struct Case {
    float value;
    const char* text;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float infinity = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {0.0f, "0"},
      {-0.0f, "-0"},
      {1.0f, "1"},
      {0.1f, "0.1"},
      {-286.2238f, "-286.2238"},
      {0.025299879f, "0.025299879"},
      {992.7577f, "992.7577"},
      {0.001f, "0.001"},
      {0.0001f, "1e-04"},
      {0.00001f, "1e-05"},
      {0.00012345f, "0.00012345"},
      {10000.0f, "10000"},
      {100000.0f, "1e+05"},
      {1000000.0f, "1e+06"},
      {1.5e7f, "1.5e+07"},
      {123456790528.0f, "123456790528"},
      {1e20f, "1e+20"},
      {16777217.0f, "16777216"},
      {FLT_MAX, "3.4028235e+38"},
      {FLT_MIN, "1.1754944e-38"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
      {infinity, "inf"},
      {-infinity, "-inf"},
      {nan, "nan"},
      {-nan, "-nan"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(shortestReal(c.value), c.text);
    EXPECT_EQ(libraryText(c.value), c.text);
  }
}

TEST(ShortestReal, WholeBinadesMatchTheLibrary) {
  for (std::uint32_t start : {kTemperatureBinade, kGradientBinade}) {
    SCOPED_TRACE(start);
    checkFloats(kBinadeSize, [start](std::uint64_t i) { return binadePattern(start, i); },
                compareWithLibrary);
  }
}

TEST(ShortestReal, EveryBinadeMatchesTheLibrary) {
  checkFloats(kStrideCount, [](std::uint64_t i) { return static_cast<std::uint32_t>(i * kStride); },
              compareWithLibrary);
}

// At a power of two the gap below is half the gap above, so the nearer of
// two decimals of the shortest length may not read back while the farther
// does; the neighbours of each power, both signs.
TEST(ShortestReal, PowersOfTwoMatchTheLibrary) {
  checkFloats(256 * 3 * 2,
              [](std::uint64_t i) {
                const auto exponent = static_cast<std::uint32_t>(i / 6);
                const auto step = static_cast<std::uint32_t>(i % 3);
                const std::uint32_t sign = i % 6 < 3 ? 0u : 0x80000000u;
                return sign | ((exponent << 23) + step - 1);
              },
              compareWithLibrary);
}

TEST(ShortestReal, RandomRealsMatchTheLibrary) {
  std::mt19937 random(20240715);
  std::vector<std::uint32_t> patterns(1u << 20);
  for (auto& p : patterns) p = static_cast<std::uint32_t>(random());
  checkFloats(patterns.size(), [&](std::uint64_t i) { return patterns[i]; }, compareWithLibrary);
}

}  // namespace
