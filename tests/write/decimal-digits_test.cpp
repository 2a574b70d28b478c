// The exact digits of 32-bit reals, checked against the C library's exact
// expansion rounded half up as text: whole binades, a stride through every
// binade, random reals and the values where the rounding carries.
#include "write/decimal-digits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// The reference: glibc prints the exact expansion of a double when asked for
// enough digits, and every float is exactly a double. The text is then
// rounded half up to 16 digits by hand.
std::string referenceDigits(float x) {
  if (x == 0.0f) return "0e0";
  int exponent2 = 0;
  std::frexp(x, &exponent2);
  // |x| = m·2^q with m below 2^24 has at most -q <= 24 - exponent2 digits
  // after the point, and below 2^exponent2 it has fewer than
  // exponent2·log10(2) + 1 before it.
  int before = exponent2 > 0 ? exponent2 * 30103 / 100000 + 1 : 0;
  int precision = before + std::max(0, 24 - exponent2);
  char text[260];
  std::snprintf(text, sizeof text, "%.*e", precision, static_cast<double>(std::fabs(x)));
  std::string digits;
  const char* p = text;
  for (; *p != 'e'; ++p)
    if (*p != '.') digits += *p;
  int exponent = std::atoi(p + 1) + 1;  // |x| = 0.digits × 10^exponent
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

// D as text, checked to have exactly count digits.
std::string shown(const DecimalDigits& d) {
  std::string digits = std::to_string(d.digits);
  if (static_cast<int>(digits.size()) != d.count) digits += "(count " + std::to_string(d.count) + ")";
  return digits + "e" + std::to_string(d.exponent);
}

// Checks every bit pattern that next() yields, spread over the machine's
// cores, and reports the first few disagreements.
void checkAll(std::uint64_t total, const std::function<std::uint32_t(std::uint64_t)>& pattern) {
  unsigned workers = std::max(1u, std::min(16u, std::thread::hardware_concurrency()));
  std::mutex lock;
  std::vector<std::string> failures;
  std::vector<std::thread> threads;
  for (unsigned w = 0; w < workers; ++w) {
    threads.emplace_back([&, w] {
      for (std::uint64_t i = w; i < total; i += workers) {
        float x = std::bit_cast<float>(pattern(i));
        if (!std::isfinite(x)) continue;
        std::string expected = referenceDigits(x);
        std::string actual = shown(decimalDigits(x));
        if (actual != expected) {
          std::lock_guard<std::mutex> guard(lock);
          if (failures.size() < 10) {
            char bits[16];
            std::snprintf(bits, sizeof bits, "%08X", pattern(i));
            failures.push_back(std::string(bits) + ": " + actual + " != " + expected);
          }
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  for (const auto& f : failures) ADD_FAILURE() << f;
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
    EXPECT_EQ(referenceDigits(c.value), c.digits);
  }
}

// Temperatures and their layer means lie in [256, 512); gradients and small
// fluxes in [2^-5, 2^-4).
TEST(DecimalDigits, WholeBinadesMatchTheExactExpansion) {
  for (std::uint32_t start : {0x43800000u, 0x3D000000u}) {
    SCOPED_TRACE(start);
    checkAll(1u << 23, [start](std::uint64_t i) { return start + static_cast<std::uint32_t>(i); });
  }
}

// A stride prime to the significand's width reaches every exponent, the
// subnormals and the integers beyond 2^24 among them.
TEST(DecimalDigits, EveryBinadeMatchesTheExactExpansion) {
  constexpr std::uint64_t kStride = 4099;
  checkAll((0x7F800000u / kStride) + 1,
           [](std::uint64_t i) { return static_cast<std::uint32_t>(i * kStride); });
}

TEST(DecimalDigits, RandomRealsMatchTheExactExpansion) {
  std::mt19937 random(20240601);
  std::vector<std::uint32_t> patterns(1u << 20);
  for (auto& p : patterns) p = static_cast<std::uint32_t>(random());
  checkAll(patterns.size(), [&](std::uint64_t i) { return patterns[i]; });
}

}  // namespace
