// Exact decimal digits of a 32-bit real.
#include "write/decimal-digits.h"

#include <array>
#include <bit>
#include <cstddef>

#include "arithmetic/bit-cast.h"

namespace {

using Wide = unsigned __int128;

template <std::size_t N>
constexpr std::array<Wide, N> powersOf(Wide base) {
  std::array<Wide, N> powers{};
  Wide power = 1;
  for (auto& p : powers) {
    p = power;
    power *= base;
  }
  return powers;
}

constexpr auto kPowersOfTen = powersOf<39>(10);

// 5^44 times a 24-bit significand still fits in 128 bits; 5^45 may not.
constexpr int kWideFivePowers = 45;
constexpr auto kPowersOfFive = powersOf<kWideFivePowers>(5);

// Rounding half up at the 16th significant digit needs no more of the exact
// value than its first 17 digits, truncated.
constexpr int kKeptDigits = 17;

struct Leading {
  std::uint64_t digits{0};  // the first min(length, 17) digits
  int length{0};            // all digits of the exact integer
  bool more{false};         // a digit after the first 17 is not zero
};

int decimalLength(Wide n) {
  int high = std::countl_zero(static_cast<std::uint64_t>(n >> 64));
  int bits = high < 64 ? 128 - high
                       : 64 - std::countl_zero(static_cast<std::uint64_t>(n));
  int guess = (bits * 1233) >> 12;  // 1233 / 4096 is just above log10(2)
  return guess - (n < kPowersOfTen[guess]) + 1;
}

// The length of n and its first kKeptDigits digits: n itself when it is
// that short, else what cut(t, more) gives for n with its last t digits
// dropped, setting more when one of them is not zero.
template <typename Cut>
Leading leadingOfInteger(Wide n, Cut cut) {
  Leading lead;
  lead.length = decimalLength(n);
  const int drop = lead.length - kKeptDigits;
  lead.digits = drop <= 0 ? static_cast<std::uint64_t>(n) : cut(drop, lead.more);
  return lead;
}

// The leading digits of m·2^q, q >= 0: an integer below 2^128.
Leading leadingOfPowerOfTwo(std::uint32_t m, int q) {
  const Wide n = static_cast<Wide>(m) << q;
  return leadingOfInteger(n, [&](int drop, bool& more) {
    const Wide cut = n / kPowersOfTen[drop];
    more = cut * kPowersOfTen[drop] != n;
    return static_cast<std::uint64_t>(cut);
  });
}

// The leading digits of m·5^p, p < 45. Dropping the last t digits divides by
// 10^t = 2^t·5^t, and t < p always, so the cut-off integer is
// m·5^(p-t) / 2^t, truncated: a product and a shift, with no division.
Leading leadingOfPowerOfFive(std::uint32_t m, int p) {
  return leadingOfInteger(static_cast<Wide>(m) * kPowersOfFive[p], [&](int drop, bool& more) {
    const Wide n = static_cast<Wide>(m) * kPowersOfFive[p - drop];
    more = (n & ((Wide{1} << drop) - 1)) != 0;
    return static_cast<std::uint64_t>(n >> drop);
  });
}

// The tiny reals (below about 1e-6) need m·5^p with p up to 149, beyond 128
// bits: multiply it out in limbs of nine decimal digits. Rare and exact.
Leading leadingOfLargeFivePower(std::uint32_t m, int p) {
  constexpr std::uint32_t kLimb = 1000000000;
  std::array<std::uint32_t, 16> limbs{};  // least significant first
  int used = 1;
  limbs[0] = m;  // m < 2^24 < 10^9
  while (p > 0) {
    int step = p < 13 ? p : 13;  // 5^13 < 2^32
    std::uint64_t factor = 1;
    for (int i = 0; i < step; ++i) factor *= 5;
    std::uint64_t carry = 0;
    for (int i = 0; i < used; ++i) {
      std::uint64_t product = limbs[i] * factor + carry;
      limbs[i] = static_cast<std::uint32_t>(product % kLimb);
      carry = product / kLimb;
    }
    while (carry > 0) {
      limbs[used++] = static_cast<std::uint32_t>(carry % kLimb);
      carry /= kLimb;
    }
    p -= step;
  }
  std::array<char, 16 * 9> text{};
  int length = 0;
  std::uint32_t top = limbs[used - 1];
  char topText[10];
  int topLength = 0;
  do {
    topText[topLength++] = static_cast<char>('0' + top % 10);
    top /= 10;
  } while (top > 0);
  while (topLength > 0) text[length++] = topText[--topLength];
  for (int i = used - 2; i >= 0; --i) {
    std::uint32_t limb = limbs[i];
    for (int k = 8; k >= 0; --k) {
      text[length + k] = static_cast<char>('0' + limb % 10);
      limb /= 10;
    }
    length += 9;
  }
  Leading lead;
  lead.length = length;
  int kept = length < kKeptDigits ? length : kKeptDigits;
  for (int i = 0; i < kept; ++i) lead.digits = lead.digits * 10 + (text[i] - '0');
  for (int i = kept; i < length; ++i) lead.more = lead.more || text[i] != '0';
  return lead;
}

}  // namespace

LeadingDigits leadingDigits(float x) {
  LeadingDigits result;
  std::uint32_t bits = bitCast<std::uint32_t>(x);
  std::uint32_t biased = (bits >> 23) & 0xFF;
  std::uint32_t m = bits & 0x7FFFFF;
  int q = -149;
  if (biased != 0) {
    m |= 0x800000;
    q = static_cast<int>(biased) - 150;
  }
  if (m == 0) return result;
  int zeros = std::countr_zero(m);
  m >>= zeros;
  q += zeros;

  // |x| = m·2^q = N·10^scale with N an integer: for q >= 0 N = m·2^q, and
  // for q < 0 N = m·5^-q and scale = q.
  Leading lead;
  int scale = 0;
  if (q >= 0) {
    lead = leadingOfPowerOfTwo(m, q);
  } else if (-q < kWideFivePowers) {
    lead = leadingOfPowerOfFive(m, -q);
    scale = q;
  } else {
    lead = leadingOfLargeFivePower(m, -q);
    scale = q;
  }
  result.digits = lead.digits;
  result.count = lead.length < kKeptDigits ? lead.length : kKeptDigits;
  result.exponent = lead.length + scale;
  result.more = lead.more;
  return result;
}

DecimalDigits decimalDigits(float x) {
  DecimalDigits result;
  const LeadingDigits lead = leadingDigits(x);
  if (lead.count == 0) return result;
  result.exponent = lead.exponent;
  std::uint64_t kept = lead.digits;
  int count = lead.count;
  if (count == kKeptDigits) {
    kept = kept / 10 + (kept % 10 >= 5 ? 1 : 0);
    count = kKeptDigits - 1;
    if (kept == static_cast<std::uint64_t>(kPowersOfTen[count])) {
      kept /= 10;
      ++result.exponent;
    }
  }
  while (kept % 10 == 0) {
    kept /= 10;
    --count;
  }
  result.digits = kept;
  result.count = count;
  return result;
}
