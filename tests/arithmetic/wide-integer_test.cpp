// The 128-bit integers built from 64-bit operations, held against plain
// schoolbook arithmetic in 16-bit digits: the full product, the product
// modulo 2^128 and the division by a 32-bit divisor.
#include "arithmetic/wide-integer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <random>
#include <vector>

// Shown as one hexadecimal number in a failure.
void PrintTo(const U128& n, std::ostream* out) {
  *out << std::hex << "0x" << n.high << '_' << n.low << std::dec;
}

namespace {

constexpr std::uint64_t kMax = ~std::uint64_t{0};

static_assert(multiplyWide(kMax, kMax) == U128{kMax - 1, 1});
static_assert(divide(U128{kMax, kMax}, 0xFFFFFFFFu) == U128{0x100000001u, 0x0000000100000001u});

// Eight 16-bit digits, least significant first.
using Digits = std::array<std::uint64_t, 8>;

Digits digitsOf(U128 n) {
  Digits d{};
  for (int i = 0; i < 4; ++i) {
    d[i] = (n.low >> (16 * i)) & 0xFFFFu;
    d[i + 4] = (n.high >> (16 * i)) & 0xFFFFu;
  }
  return d;
}

U128 fromDigits(const Digits& d) {
  U128 n;
  for (int i = 0; i < 4; ++i) {
    n.low |= d[i] << (16 * i);
    n.high |= d[i + 4] << (16 * i);
  }
  return n;
}

// a·b modulo 2^128, a digit at a time.
U128 schoolbookProduct(U128 a, std::uint64_t b) {
  const Digits x = digitsOf(a), y = digitsOf(U128{0, b});
  Digits product{};
  for (int i = 0; i < 8; ++i) {
    std::uint64_t carry = 0;
    for (int j = 0; i + j < 8; ++j) {
      const std::uint64_t sum = product[i + j] + x[i] * y[j] + carry;
      product[i + j] = sum & 0xFFFFu;
      carry = sum >> 16;
    }
  }
  return fromDigits(product);
}

U128 schoolbookQuotient(U128 a, std::uint32_t d) {
  Digits digits = digitsOf(a);
  std::uint64_t rest = 0;
  for (int i = 7; i >= 0; --i) {
    const std::uint64_t current = rest << 16 | digits[i];
    digits[i] = current / d;
    rest = current % d;
  }
  return fromDigits(digits);
}

// Operands whose partial products and digits carry across every column.
const std::vector<std::uint64_t> kEdges = {
    0, 1, 2, 0xFFFFFFFFu, 0x100000000u, 0x1FFFFFFFFu, 0x7FFFFFFFFFFFFFFFu,
    0x8000000000000000u, 0x8000000000000001u, 0xFFFFFFFF00000000u,
    0xFFFFFFFF00000001u, 0x00000000FFFFFFFFu, 0xC90FDAA22168C235u, kMax - 1, kMax};

TEST(WideInteger, ProductsOfEdgeOperands) {
  for (std::uint64_t a : kEdges)
    for (std::uint64_t b : kEdges) {
      SCOPED_TRACE(testing::Message() << std::hex << a << " * " << b);
      EXPECT_EQ(multiplyWide(a, b), schoolbookProduct(U128{0, a}, b));
      for (std::uint64_t high : kEdges)
        EXPECT_EQ(multiply(U128{high, a}, b), schoolbookProduct(U128{high, a}, b));
    }
}

TEST(WideInteger, ProductsOfRandomOperands) {
  std::mt19937_64 random(20261224);
  for (int n = 0; n < 1000000; ++n) {
    // Shorter operands now and then, so that the high halves are often zero.
    const std::uint64_t a = random() >> (random() % 64), b = random() >> (random() % 64);
    const U128 wide{random() >> (random() % 64), a};
    if (multiplyWide(a, b) != schoolbookProduct(U128{0, a}, b) ||
        multiply(wide, b) != schoolbookProduct(wide, b)) {
      ADD_FAILURE() << std::hex << wide.high << '_' << a << " * " << b;
      break;
    }
  }
}

TEST(WideInteger, QuotientsBy32BitDivisors) {
  std::vector<std::uint32_t> divisors = {1, 2, 3, 5, 10, 65535, 65536, 1000000000, 0x80000000u,
                                         0xFFFFFFFEu, 0xFFFFFFFFu};
  for (std::uint32_t d : divisors)
    for (std::uint64_t high : kEdges)
      for (std::uint64_t low : kEdges) {
        SCOPED_TRACE(testing::Message() << std::hex << high << '_' << low << " / " << d);
        EXPECT_EQ(divide(U128{high, low}, d), schoolbookQuotient(U128{high, low}, d));
      }
  std::mt19937_64 random(20260317);
  for (int n = 0; n < 1000000; ++n) {
    const U128 a{random() >> (random() % 64), random()};
    const auto d = static_cast<std::uint32_t>(random() >> (32 + random() % 32)) | 1u;
    if (divide(a, d) != schoolbookQuotient(a, d)) {
      ADD_FAILURE() << std::hex << a.high << '_' << a.low << " / " << d;
      break;
    }
  }
}

}  // namespace
