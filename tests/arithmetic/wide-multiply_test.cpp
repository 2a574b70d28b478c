// The 128-bit product: the compiler's wide integers and the portable form
// built from 32-bit partial products must agree everywhere.
#include "arithmetic/wide-multiply.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr std::uint64_t kMax = ~std::uint64_t{0};

static_assert(multiplyWidePortable(kMax, kMax).high == kMax - 1);
static_assert(multiplyWidePortable(kMax, kMax).low == 1);

TEST(WideMultiply, PortableFormAgreesOnEdges) {
  // Operands whose partial products carry across every column.
  const std::vector<std::uint64_t> edges = {
      0, 1, 2, 0xFFFFFFFFu, 0x100000000u, 0x1FFFFFFFFu, 0x7FFFFFFFFFFFFFFFu,
      0x8000000000000000u, 0x8000000000000001u, 0xFFFFFFFF00000000u,
      0xFFFFFFFF00000001u, 0x00000000FFFFFFFFu, 0xC90FDAA22168C235u, kMax - 1, kMax};
  for (std::uint64_t a : edges)
    for (std::uint64_t b : edges) {
      SCOPED_TRACE(testing::Message() << std::hex << a << " * " << b);
      const WideProduct fast = multiplyWide(a, b), portable = multiplyWidePortable(a, b);
      EXPECT_EQ(fast.high, portable.high);
      EXPECT_EQ(fast.low, portable.low);
    }
}

TEST(WideMultiply, PortableFormAgreesOnRandomOperands) {
  std::mt19937_64 random(20261224);
  for (int n = 0; n < 1000000; ++n) {
    // Shorter operands now and then, so that the high halves are often zero.
    const std::uint64_t a = random() >> (random() % 64), b = random() >> (random() % 64);
    const WideProduct fast = multiplyWide(a, b), portable = multiplyWidePortable(a, b);
    if (fast.high != portable.high || fast.low != portable.low) {
      ADD_FAILURE() << std::hex << a << " * " << b;
      break;
    }
  }
}

}  // namespace
