// Decimal numbers rounded exactly to doubles and floats, by big-integer
// arithmetic on their digits.
#include "arithmetic/nearest-binary.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "arithmetic/bit-cast.h"

namespace {

// An unsigned integer of any size in 32-bit limbs, least significant
// first, with no zero limb on top: just what the exact quotient needs.
class Magnitude {
 public:
  explicit Magnitude(std::uint64_t value = 0) {
    for (; value != 0; value >>= 32) limbs_.push_back(static_cast<std::uint32_t>(value));
  }

  bool isZero() const { return limbs_.empty(); }

  int bitLength() const {
    if (limbs_.empty()) return 0;
    int top = 32;
    while ((limbs_.back() >> (top - 1)) == 0) --top;
    return static_cast<int>(limbs_.size() - 1) * 32 + top;
  }

  // this·factor + addend.
  void multiplyAdd(std::uint32_t factor, std::uint32_t addend) {
    std::uint64_t carry = addend;
    for (std::uint32_t& limb : limbs_) {
      const std::uint64_t product = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
  }

  void multiplyByPowerOfTen(long power) {
    for (; power >= 9; power -= 9) multiplyAdd(1000000000u, 0);
    std::uint32_t rest = 1;
    for (; power > 0; --power) rest *= 10;
    multiplyAdd(rest, 0);
  }

  void shiftLeft(int bits) {
    if (limbs_.empty() || bits == 0) return;
    const auto whole = static_cast<std::size_t>(bits / 32);
    const int part = bits % 32;
    if (part != 0) {
      std::uint32_t carry = 0;
      for (std::uint32_t& limb : limbs_) {
        const std::uint32_t next = limb >> (32 - part);
        limb = limb << part | carry;
        carry = next;
      }
      if (carry != 0) limbs_.push_back(carry);
    }
    limbs_.insert(limbs_.begin(), whole, 0u);
  }

  // this - other, for other <= this.
  void subtract(const Magnitude& other) {
    std::uint64_t borrow = 0;
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      const std::uint64_t taken = (i < other.limbs_.size() ? other.limbs_[i] : 0u) + borrow;
      borrow = limbs_[i] < taken ? 1 : 0;
      limbs_[i] = static_cast<std::uint32_t>((std::uint64_t{1} << 32) * borrow + limbs_[i] - taken);
    }
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }

  friend bool operator<(const Magnitude& a, const Magnitude& b) {
    if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size();
    return std::lexicographical_compare(a.limbs_.rbegin(), a.limbs_.rend(), b.limbs_.rbegin(),
                                        b.limbs_.rend());
  }

 private:
  std::vector<std::uint32_t> limbs_;
};

// A binary interchange format: significand bits with the leading one,
// the exponent range of its normal numbers, and the decimal magnitudes
// (the digits' count plus the exponent) at and below which every value
// rounds to zero, and from which on every value rounds to infinity.
struct BinaryFormat {
  int precision;
  int minExponent;
  int maxExponent;
  long zeroMagnitude;
  long infiniteMagnitude;
};

// Below 10^-324 lies under half the least denormal, 2^-1075; from 10^309
// on lies above the largest double.
constexpr BinaryFormat kDouble{53, -1022, 1023, -324, 310};
// Below 10^-46 lies under 2^-150; from 10^39 on lies above the largest float.
constexpr BinaryFormat kFloat{24, -126, 127, -46, 40};

// The bits of the value of format nearest to digits·10^exponent.
std::uint64_t nearestBits(const BinaryFormat& format, std::string_view digits, long exponent) {
  const int P = format.precision;
  const std::uint64_t infinity = std::uint64_t(format.maxExponent - format.minExponent + 2)
                                 << (P - 1);
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string_view::npos) return 0;
  digits.remove_prefix(first);
  // The value is at least 10^exponent; tested first, so that no sum below
  // can overflow.
  if (exponent >= format.infiniteMagnitude) return infinity;
  // Trailing zeros only make the integers larger.
  const std::size_t last = digits.find_last_not_of('0');
  exponent += static_cast<long>(digits.size() - 1 - last);
  digits = digits.substr(0, last + 1);
  // The value lies in [10^(magnitude-1), 10^magnitude).
  const long long magnitude = static_cast<long long>(digits.size()) + exponent;
  if (magnitude <= format.zeroMagnitude) return 0;
  if (magnitude >= format.infiniteMagnitude) return infinity;

  // The value is numerator / denominator, both integers.
  Magnitude numerator;
  for (std::size_t at = 0; at < digits.size(); at += 9) {
    const std::string_view chunk = digits.substr(at, 9);
    std::uint32_t value = 0, scale = 1;
    for (char c : chunk) {
      value = value * 10 + static_cast<std::uint32_t>(c - '0');
      scale *= 10;
    }
    numerator.multiplyAdd(scale, value);
  }
  Magnitude denominator(1);
  if (exponent >= 0) {
    numerator.multiplyByPowerOfTen(exponent);
  } else {
    denominator.multiplyByPowerOfTen(-exponent);
  }

  // Scaled by a power of two so that 1 <= numerator / denominator < 2: the
  // value is that quotient times 2^E.
  int E = numerator.bitLength() - denominator.bitLength();
  if (E >= 0) {
    denominator.shiftLeft(E);
  } else {
    numerator.shiftLeft(-E);
  }
  if (numerator < denominator) {
    numerator.shiftLeft(1);
    --E;
  }

  // The quotient's bits from 2^E down to the rounding bit, half a unit of
  // the last place: P + 1 of them for a normal result, fewer for a denormal,
  // whose last place is that of the least normal.
  const int count = std::min(P + 1, E - (format.minExponent - P) + 1);
  if (count <= 0) return 0;
  std::uint64_t quotient = 0;
  for (int i = 0; i < count; ++i) {
    quotient <<= 1;
    if (!(numerator < denominator)) {
      numerator.subtract(denominator);
      quotient |= 1;
    }
    numerator.shiftLeft(1);
  }
  const bool half = (quotient & 1) != 0;
  const bool beyondHalf = !numerator.isZero();
  std::uint64_t significand = quotient >> 1;
  if (half && (beyondHalf || (significand & 1) != 0)) ++significand;
  // significand·2^unit is the result.
  int unit = E - count + 2;
  if (significand == std::uint64_t{1} << P) {
    significand >>= 1;
    ++unit;
  }
  const std::uint64_t leading = std::uint64_t{1} << (P - 1);
  if (significand < leading) return significand;  // a denormal, or zero
  const int unbiased = unit + P - 1;
  if (unbiased > format.maxExponent) return infinity;
  const auto biased = static_cast<std::uint64_t>(unbiased - format.minExponent + 1);
  return biased << (P - 1) | (significand - leading);
}

std::string_view digitsOf(std::uint64_t mantissa, std::array<char, 20>& text) {
  std::size_t at = text.size();
  do {
    text[--at] = static_cast<char>('0' + mantissa % 10);
    mantissa /= 10;
  } while (mantissa != 0);
  return std::string_view(text.data() + at, text.size() - at);
}

// Whether the positive double r lies exactly halfway between two floats.
// In the range of normal floats the 29 bits that a float lacks are then
// a one and 28 zeros; below it the floats are the multiples of 2^-149, and
// the halfway points the odd multiples of 2^-150.
bool halfwayBetweenFloats(double r) {
  if (r >= 0x1p-126) {
    constexpr std::uint64_t kLacked = (std::uint64_t{1} << 29) - 1;
    return (bitCast<std::uint64_t>(r) & kLacked) == std::uint64_t{1} << 28;
  }
  const double halves = r * 0x1p150;  // exact, below 2^24
  const auto whole = static_cast<std::uint32_t>(halves);
  return whole == halves && (whole & 1) != 0;
}

}  // namespace

double nearestDouble(std::string_view digits, long exponent) {
  return bitCast<double>(nearestBits(kDouble, digits, exponent));
}

double nearestDouble(std::uint64_t mantissa, long exponent) {
  std::array<char, 20> text;
  return nearestDouble(digitsOf(mantissa, text), exponent);
}

float nearestFloat(std::string_view digits, long exponent) {
  return bitCast<float>(static_cast<std::uint32_t>(nearestBits(kFloat, digits, exponent)));
}

float nearestFloat(std::uint64_t mantissa, long exponent) {
  if (mantissa == 0) return 0.0f;
  // At most 2^53·10^22, well inside the range of floats.
  double r = 0.0;
  if (nearestDoubleAtOnce(mantissa, exponent, r) && !halfwayBetweenFloats(r))
    return static_cast<float>(r);
  std::array<char, 20> text;
  return nearestFloat(digitsOf(mantissa, text), exponent);
}
