// The exact digits of 32-bit reals, checked against the C library's exact
// expansion rounded half up as text: whole binades, a stride through every
// binade, random reals and the values where the rounding carries.
#include "write/decimal-digits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "write/float-sweep.h"

namespace {

// The reference: glibc prints the exact expansion of a double when asked for
// enough digits, and every float is exactly a double. |x| = 0.digits ×
// 10^exponent, the digits without trailing zeros ("0" for zero).
struct Expansion {
  std::string digits;
  int exponent{0};
};

Expansion exactExpansion(float x) {
  if (x == 0.0f) return {"0", 0};
  int exponent2 = 0;
  std::frexp(x, &exponent2);
  // |x| = m·2^q with m below 2^24 has at most -q <= 24 - exponent2 digits
  // after the point, and below 2^exponent2 it has fewer than
  // exponent2·log10(2) + 1 before it.
  int before = exponent2 > 0 ? exponent2 * 30103 / 100000 + 1 : 0;
  int precision = before + std::max(0, 24 - exponent2);
  char text[260];
  std::snprintf(text, sizeof text, "%.*e", precision, static_cast<double>(std::fabs(x)));
  Expansion e;
  const char* p = text;
  for (; *p != 'e'; ++p)
    if (*p != '.') e.digits += *p;
  e.exponent = std::atoi(p + 1) + 1;
  while (e.digits.size() > 1 && e.digits.back() == '0') e.digits.pop_back();
  return e;
}

// The expansion rounded half up to 16 digits by hand. Its digits are "0"
// only for a zero.
std::string referenceDigits(Expansion expansion) {
  auto& [digits, exponent] = expansion;
  if (digits == "0") return "0e0";
  if (digits.size() > 16) {
    bool up = digits[16] >= '5';
    digits.resize(16);
    for (int i = 15; up && i >= 0; --i) {
      if (digits[i] == '9') {
        digits[i] = '0';
      } else {
        ++digits[i];
        up = false;
      }
    }
    if (up) {
      digits.assign(1, '1');
      ++exponent;
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return digits + "e" + std::to_string(exponent);
}

// The first 17 digits of the expansion, cut, and "+" when a digit that is
// not zero follows them.
std::string referenceLeading(Expansion expansion) {
  auto& [digits, exponent] = expansion;
  if (digits == "0") return "e0";
  const bool more = digits.size() > 17;
  if (more) digits.resize(17);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return digits + "e" + std::to_string(exponent) + (more ? "+" : "");
}

// D as text, checked to have exactly count digits.
std::string shown(const DecimalDigits& d) {
  std::string digits = std::to_string(d.digits);
  if (static_cast<int>(digits.size()) != d.count) digits += "(count " + std::to_string(d.count) + ")";
  return digits + "e" + std::to_string(d.exponent);
}

// The leading digits as referenceLeading writes them, the count checked.
std::string shown(const LeadingDigits& d) {
  if (d.count == 0) return "e" + std::to_string(d.exponent) + (d.more ? "+" : "");
  std::string digits = std::to_string(d.digits);
  if (static_cast<int>(digits.size()) != d.count) digits += "(count " + std::to_string(d.count) + ")";
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return digits + "e" + std::to_string(d.exponent) + (d.more ? "+" : "");
}

// Both forms of the digits of x against the expansion, made once: the
// C library's exact printing is most of a sweep's time.
std::string compareWithExpansion(float x) {
  if (!std::isfinite(x)) return "";
  const Expansion expansion = exactExpansion(x);
  std::string expected = referenceDigits(expansion);
  std::string actual = shown(decimalDigits(x));
  if (actual != expected) return actual + " != " + expected;
  expected = referenceLeading(expansion);
  actual = shown(leadingDigits(x));
  if (actual != expected) return "leading " + actual + " != " + expected;
  return "";
}

void checkAll(std::uint64_t total, const std::function<std::uint32_t(std::uint64_t)>& pattern) {
  checkFloats(total, pattern, compareWithExpansion);
}

TEST(DecimalDigits, ListedValues) {
  struct Case {
    float value;
    const char* digits;
  };
  const Case cases[] = {
      {0.0f, "0e0"},
      {-0.0f, "0e0"},
      {1.0f, "1e1"},
      {0.5f, "5e0"},
      {-0.5f, "5e0"},
      {0.0025f, "2499999944120646e-2"},
      {123456.75f, "12345675e6"},
      {999999.9995f, "1e7"},
      {16777216.0f, "16777216e8"},
      {std::numeric_limits<float>::max(), "3402823466385289e39"},
      {std::numeric_limits<float>::denorm_min(), "1401298464324817e-44"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(shown(decimalDigits(c.value)), c.digits);
    EXPECT_EQ(referenceDigits(exactExpansion(c.value)), c.digits);
  }
}

TEST(LeadingDigits, ListedValues) {
  struct Case {
    float value;
    const char* digits;
  };
  const Case cases[] = {
      {0.0f, "e0"},
      {-0.0f, "e0"},
      {1.0f, "1e1"},
      {10.0f, "1e2"},
      {-0.5f, "5e0"},
      {0.0025f, "24999999441206455e-2+"},
      {16777216.0f, "16777216e8"},
      {std::numeric_limits<float>::max(), "34028234663852885e39+"},
      {std::numeric_limits<float>::denorm_min(), "1401298464324817e-44+"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(shown(leadingDigits(c.value)), c.digits);
    EXPECT_EQ(referenceLeading(exactExpansion(c.value)), c.digits);
  }
}

TEST(DecimalDigits, WholeBinadesMatchTheExactExpansion) {
  for (std::uint32_t start : {kTemperatureBinade, kGradientBinade}) {
    SCOPED_TRACE(start);
    checkAll(kBinadeSize, [start](std::uint64_t i) { return binadePattern(start, i); });
  }
}

TEST(DecimalDigits, EveryBinadeMatchesTheExactExpansion) {
  checkAll(kStrideCount, [](std::uint64_t i) { return static_cast<std::uint32_t>(i * kStride); });
}

TEST(DecimalDigits, RandomRealsMatchTheExactExpansion) {
  std::mt19937 random(20240601);
  std::vector<std::uint32_t> patterns(1u << 20);
  for (auto& p : patterns) p = static_cast<std::uint32_t>(random());
  checkAll(patterns.size(), [&](std::uint64_t i) { return patterns[i]; });
}

}  // namespace
