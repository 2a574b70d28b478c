// Framing of logical records into segments of at most 128 data bytes.
#include "output/framing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

std::vector<std::uint8_t> dataOf(std::size_t n) {
  std::vector<std::uint8_t> data(n);
  for (std::size_t i = 0; i < n; ++i) data[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return data;
}

struct FramingCase {
  std::size_t n;
  // Each segment as its length byte and the count of data bytes it carries.
  std::vector<std::pair<std::uint8_t, std::size_t>> segments;
};

const FramingCase kFramingCases[] = {
    {0, {{0x00, 0}}},
    {1, {{0x01, 1}}},
    {32, {{0x20, 32}}},
    {127, {{0x7F, 127}}},
    {128, {{0x80, 128}}},
    {129, {{0x81, 128}, {0x01, 1}}},
    {256, {{0x81, 128}, {0x80, 128}}},
    {257, {{0x81, 128}, {0x81, 128}, {0x01, 1}}},
    {300, {{0x81, 128}, {0x81, 128}, {0x2C, 44}}},
};

TEST(Framing, SegmentsOfARecord) {
  for (const auto& c : kFramingCases) {
    SCOPED_TRACE(c.n);
    std::vector<std::uint8_t> data = dataOf(c.n);
    std::vector<std::uint8_t> expected;
    std::size_t taken = 0;
    for (auto [length, count] : c.segments) {
      expected.push_back(length);
      expected.insert(expected.end(), data.begin() + taken, data.begin() + taken + count);
      expected.push_back(length);
      taken += count;
    }
    ASSERT_EQ(taken, c.n);

    // One spare byte behind the record shows that nothing is written past it.
    std::vector<std::uint8_t> out(expected.size() + 1, 0xEE);
    EXPECT_EQ(framedSize(c.n), expected.size());
    EXPECT_EQ(frameRecord(data, out), expected.size());
    EXPECT_EQ(out.back(), 0xEE);
    out.pop_back();
    EXPECT_EQ(out, expected);
  }
}

}  // namespace
