// Fuzz target: decimals rounded to doubles and floats, and the shortest
// decimal text of a float.
//
// Input: 4 bytes of a 32-bit real; 2 bytes of a decimal exponent (signed,
// little-endian); then the digits of a decimal, one byte each (its value
// modulo 10), as many as follow.
//
// Invariants:
// - nearestDouble and nearestFloat of the digits and exponent give what the
//   C++ library reads from the same text, zero or an infinity where it
//   finds the value out of range;
// - for a mantissa of at most 19 digits the float shortcut gives what the
//   exact conversion gives, and the product with the reciprocal power of
//   ten, where it vouches, the float of the quotient's double;
// - the shortest text of the real is the C++ library's shortest text of
//   it, and reads back to the same bits through nearestFloat.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "fuzz-support.h"
#include "arithmetic/nearest-binary.h"
#include "write/shortest-real.h"

namespace {

template <typename Real>
void requireLikeLibrary(const std::string& digits, long exponent, Real got, const char* what) {
  const std::string text = (digits.empty() ? "0" : digits) + "e" + std::to_string(exponent);
  Real expected = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), expected);
  fuzz::require(end == text.data() + text.size(), "the library reads the whole text", text);
  if (error == std::errc::result_out_of_range) {
    const std::size_t first = digits.find_first_not_of('0');
    const bool tiny = static_cast<long>(digits.size() - first) + exponent <= 0;
    expected = tiny ? Real(0) : std::numeric_limits<Real>::infinity();
  }
  fuzz::require(std::memcmp(&got, &expected, sizeof got) == 0, what, text);
}

void checkShortest(std::uint32_t bits) {
  float x;
  std::memcpy(&x, &bits, sizeof x);
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, x);
  const std::string expected(text, result.ptr);
  const std::string shown = shortestReal(x);
  fuzz::require(shown == expected, "shortest text as the library's", shown + " != " + expected);
  if (!std::isfinite(x)) return;
  // The text back as digits and an exponent.
  std::string digits;
  long exponent = 0;
  bool point = false;
  std::size_t i = shown[0] == '-' ? 1 : 0;
  for (; i < shown.size() && shown[i] != 'e'; ++i) {
    if (shown[i] == '.') {
      point = true;
    } else {
      digits += shown[i];
      exponent -= point ? 1 : 0;
    }
  }
  if (i < shown.size()) exponent += std::stol(shown.substr(i + 1));
  const float back = nearestFloat(digits, exponent);
  const float magnitude = std::fabs(x);
  fuzz::require(std::memcmp(&back, &magnitude, sizeof back) == 0, "shortest text reads back",
                shown);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  std::uint32_t bits = 0;
  for (int k = 3; k >= 0; --k) bits = bits << 8 | data[k];
  checkShortest(bits);

  const auto exponent = static_cast<long>(static_cast<std::int16_t>(data[4] | data[5] << 8));
  std::string digits;
  for (std::size_t k = 6; k < size && digits.size() < 2000; ++k)
    digits += static_cast<char>('0' + data[k] % 10);
  // Exponents beyond a few hundred take the same way as those at the ends of
  // the range; keep most inputs where the values are.
  const long near = exponent % 400 - static_cast<long>(digits.size()) / 2;
  for (long e : {exponent, near}) {
    requireLikeLibrary(digits, e, nearestDouble(digits, e), "nearestDouble as the library");
    requireLikeLibrary(digits, e, nearestFloat(digits, e), "nearestFloat as the library");
  }
  const std::size_t first = digits.find_first_not_of('0');
  if (first != std::string::npos && digits.size() - first <= 19) {
    const std::uint64_t mantissa = std::stoull(digits.substr(first));
    for (long e : {exponent, near, exponent % 30}) {
      const float quick = nearestFloat(mantissa, e), exact = nearestFloat(digits, e);
      fuzz::require(std::memcmp(&quick, &exact, sizeof quick) == 0,
                    "the float shortcut as the exact conversion", digits + "e" + std::to_string(e));
      // The product with the reciprocal, where it vouches, as the float of
      // the quotient's double.
      float product = 0.0f;
      double quotient = 0.0;
      if (floatOfNearestDoubleAtOnce(mantissa, e, product)) {
        fuzz::require(nearestDoubleAtOnce(mantissa, e, quotient), "the quotient at once",
                      digits + "e" + std::to_string(e));
        const float rounded = static_cast<float>(quotient);
        fuzz::require(std::memcmp(&product, &rounded, sizeof product) == 0,
                      "the product with the reciprocal as the quotient",
                      digits + "e" + std::to_string(e));
      }
    }
  }
  return 0;
}
