// The shortest decimal text of a 32-bit real: the fewest of its exact
// decimal digits that read back to it, laid out in the shorter of the fixed
// and the exponent form.
#include "write/shortest-real.h"

#include <cmath>
#include <cstdint>

#include "arithmetic/bit-cast.h"
#include "arithmetic/nearest-binary.h"
#include "write/decimal-digits.h"

namespace {

// Nine significant digits tell every float from its neighbours.
constexpr int kEnoughDigits = 9;

constexpr std::uint64_t kPowersOfTen[] = {1,          10,          100,         1000,
                                          10000,      100000,      1000000,     10000000,
                                          100000000,  1000000000,  10000000000, 100000000000,
                                          1000000000000, 10000000000000, 100000000000000,
                                          1000000000000000, 10000000000000000,
                                          100000000000000000};

// |x| = digits·10^scale with the fewest digits.
struct Shortest {
  std::uint64_t digits{0};
  int scale{0};
};

bool readsBack(std::uint64_t digits, int scale, float magnitude) {
  return bitCast<std::uint32_t>(nearestFloat(digits, scale)) == bitCast<std::uint32_t>(magnitude);
}

// For each count of digits the two decimals of that many digits around
// |x|: the exact value cut there, and one unit of its last digit more. The
// first count for which one of them reads back to |x| is the shortest; when
// both do, the one nearer |x| wins, and of two as near the even one.
Shortest shortestDigits(float magnitude) {
  const LeadingDigits lead = leadingDigits(magnitude);
  for (int n = 1;; ++n) {
    const int scale = lead.exponent - n;
    // Every digit is there: |x| itself.
    if (n >= lead.count && !lead.more) return {lead.digits, lead.exponent - lead.count};
    const std::uint64_t unit = kPowersOfTen[lead.count - n];
    const std::uint64_t below = lead.digits / unit;
    const std::uint64_t rest = lead.digits % unit;
    const bool exact = rest == 0 && !lead.more;
    const bool belowReads = readsBack(below, scale, magnitude);
    const bool aboveReads = !exact && readsBack(below + 1, scale, magnitude);
    if (belowReads && aboveReads) {
      const std::uint64_t half = unit / 2;
      const bool up = rest > half || (rest == half && (lead.more || (below & 1) != 0));
      return {up ? below + 1 : below, scale};
    }
    if (belowReads) return {below, scale};
    if (aboveReads) return {below + 1, scale};
    if (n == kEnoughDigits) return {below, scale};  // never reached
  }
}

std::string digitText(std::uint64_t value) {
  std::string text;
  do {
    text.insert(text.begin(), static_cast<char>('0' + value % 10));
    value /= 10;
  } while (value != 0);
  return text;
}

// The exact integer a float of fixed form and no fraction stands for,
// which may hold more non-zero digits than its shortest digits: below 2^24
// it is those digits, and above it m·2^q with q >= 0.
std::uint64_t wholeValue(float magnitude, const Shortest& s) {
  if (magnitude < 0x1p24f) return s.digits * kPowersOfTen[s.scale];
  const std::uint32_t bits = bitCast<std::uint32_t>(magnitude);
  const std::uint64_t m = (bits & 0x7FFFFFu) | 0x800000u;
  return m << ((bits >> 23) - 150);
}

}  // namespace

std::string shortestReal(float value) {
  const bool negative = std::signbit(value);
  std::string text = negative ? "-" : "";
  if (std::isnan(value)) return text + "nan";
  if (std::isinf(value)) return text + "inf";
  if (value == 0.0f) return text + "0";
  const float magnitude = std::fabs(value);

  Shortest s = shortestDigits(magnitude);
  while (s.digits % 10 == 0) {
    s.digits /= 10;
    ++s.scale;
  }
  const std::string digits = digitText(s.digits);
  const int count = static_cast<int>(digits.size());

  // The exponent form d.ddde+XX, two exponent digits at least; the fixed
  // form the digits with the point placed, zeros filling out to it. The
  // shorter wins, the fixed form on a tie.
  const int exponent = count - 1 + s.scale;
  const int magnitudeDigits = std::abs(exponent) >= 100 ? 3 : 2;
  const int exponentLength = count + (count > 1 ? 1 : 0) + 2 + magnitudeDigits;
  int fixedLength = 0;
  if (s.scale >= 0) {
    fixedLength = count + s.scale;
  } else if (exponent >= 0) {
    fixedLength = count + 1;
  } else {
    fixedLength = 1 + 1 + (-exponent - 1) + count;
  }
  if (fixedLength <= exponentLength) {
    if (s.scale >= 0) return text + digitText(wholeValue(magnitude, s));
    if (exponent >= 0) {
      const auto whole = static_cast<std::size_t>(exponent + 1);
      return text + digits.substr(0, whole) + "." + digits.substr(whole);
    }
    return text + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  text += digits.substr(0, 1);
  if (count > 1) text += "." + digits.substr(1);
  text += exponent < 0 ? "e-" : "e+";
  const std::string shown = digitText(static_cast<std::uint64_t>(std::abs(exponent)));
  return text + (shown.size() < 2 ? "0" : "") + shown;
}
