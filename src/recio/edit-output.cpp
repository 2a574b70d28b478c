// Integer and fixed-point editing: layout of sign, blanks, point and digits.
#include "recio/edit-output.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "recio/decimal-digits.h"

namespace {

constexpr std::array<std::uint64_t, 17> kPowersOfTen = [] {
  std::array<std::uint64_t, 17> powers{};
  std::uint64_t power = 1;
  for (auto& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

// Fields that show at most this many digits are written from one integer.
constexpr std::int64_t kDirectDigits = 16;

std::size_t asterisks(int w, char* text) {
  if (w <= 0) return 0;
  std::memset(text, '*', static_cast<std::size_t>(w));
  return static_cast<std::size_t>(w);
}

// The values that are not finite numbers show a fixed mark with periods,
// never blanks, after it. The indefinite value is the quiet not-a-number
// that invalid arithmetic delivers: sign set, top fraction bit only.
std::size_t notFinite(float x, int w, char* text) {
  const char* mark = "1#INF";
  if (std::isnan(x))
    mark = std::bit_cast<std::uint32_t>(x) == 0xFFC00000u ? "1#IND" : "1#NAN";
  for (int i = 0; i < w; ++i) text[i] = i < 5 ? mark[i] : '.';
  return w > 0 ? static_cast<std::size_t>(w) : 0;
}

}  // namespace

std::size_t editIntegerText(std::int32_t value, int w, char* text) {
  std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value)
                                      : static_cast<std::uint32_t>(value);
  char reversed[10];
  int digits = 0;
  do {
    reversed[digits++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
  int length = digits + (value < 0 ? 1 : 0);
  if (length > w) return asterisks(w, text);
  char* out = text;
  if (value < 0) *out++ = '-';
  while (digits > 0) *out++ = reversed[--digits];
  return static_cast<std::size_t>(length);
}

std::size_t editFixedText(float x, int w, int d, char* text) {
  if (!std::isfinite(x)) return notFinite(x, w, text);
  DecimalDigits D = decimalDigits(x);
  bool negative = std::signbit(x) && D.digits != 0;
  // Wide enough for any width and decimals a format can give.
  std::int64_t n = D.exponent;  // digits before the point
  std::int64_t s = n + d;       // significant digits the field shows
  // The digits of D that the field takes, as a number of keptCount digits;
  // the positions after them show "0".
  std::uint64_t kept = 0;
  int keptCount = 0;
  if (s < 0) {
    negative = false;
    n = -d;
    s = 0;
  } else {
    // A 32-bit real carries no more than 7 significant digits to a field.
    int k = s < 7 ? static_cast<int>(s) : 7;
    if (D.count > k) {
      std::uint64_t withNext = D.digits / kPowersOfTen[D.count - k - 1];
      kept = withNext / 10;
      keptCount = k;
      if (withNext % 10 >= 5) {
        ++kept;
        // A carry out of the first digit leaves "1" and k zeros.
        if (kept == kPowersOfTen[k]) {
          keptCount = k + 1;
          ++n;
          ++s;
        }
      }
    } else {
      kept = D.digits;
      keptCount = D.count;
    }
    if (kept == 0) negative = false;
  }

  std::int64_t length = (negative ? 1 : 0) + (n > 0 ? n : (n == 0 && s == 0 ? 1 : 0)) + 1 + d;
  if (length > w) return asterisks(w, text);

  if (s <= kDirectDigits) {
    // The field shows the integer kept·10^(s - keptCount) with d decimals
    // (at most kDirectDigits digits): written from its last digit back.
    std::uint64_t shown = kept * kPowersOfTen[static_cast<std::size_t>(s - keptCount)];
    char* end = text + length;
    char* out = end;
    for (std::int64_t i = 0; i < d; ++i) {
      *--out = static_cast<char>('0' + shown % 10);
      shown /= 10;
    }
    *--out = '.';
    if (n > 0) {
      for (std::int64_t i = 0; i < n; ++i) {
        *--out = static_cast<char>('0' + shown % 10);
        shown /= 10;
      }
    } else if (n == 0 && s == 0) {
      *--out = '0';
    }
    if (negative) *--out = '-';
    return static_cast<std::size_t>(length);
  }

  char digits[8];
  for (int i = keptCount - 1; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + kept % 10);
    kept /= 10;
  }
  std::int64_t next = 0;  // the next digit position of D
  auto digit = [&] {
    char c = next < keptCount ? digits[next] : '0';
    ++next;
    return c;
  };
  char* out = text;
  if (negative) *out++ = '-';
  if (n > 0) {
    for (std::int64_t i = 0; i < n; ++i) *out++ = digit();
  } else if (n == 0 && s == 0) {
    *out++ = '0';
  }
  *out++ = '.';
  std::int64_t after = 0;
  for (; after < -n; ++after) *out++ = '0';
  for (; after < d; ++after) *out++ = digit();
  return static_cast<std::size_t>(length);
}

namespace {

std::string rightJustified(const char* text, std::size_t length, int w) {
  std::size_t width = w > 0 ? static_cast<std::size_t>(w) : 0;
  std::string field(width - length, ' ');
  field.append(text, length);
  return field;
}

}  // namespace

std::string editInteger(std::int32_t value, int w) {
  std::string text(w > 11 ? static_cast<std::size_t>(w) : 11, ' ');
  std::size_t length = editIntegerText(value, w, text.data());
  return rightJustified(text.data(), length, w);
}

std::string editFixed(float x, int w, int d) {
  std::string text(w > 0 ? static_cast<std::size_t>(w) : 0, ' ');
  std::size_t length = editFixedText(x, w, d, text.data());
  return rightJustified(text.data(), length, w);
}
