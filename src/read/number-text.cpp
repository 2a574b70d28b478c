// Integer and real texts: their forms, their errors and their exact values.
#include "read/number-text.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "arithmetic/nearest-binary.h"

namespace {

// Accumulated magnitudes stop growing here: every magnitude this large is
// already too large, and the rest of the text still has to be checked.
constexpr std::uint64_t kSaturated = 0x100000000ull;

constexpr std::uint64_t kLargestDecimal = 2147483647u;
constexpr std::uint64_t kLargestPattern = 4294967295u;

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// The value of c as a digit of radix up to 36, or 36 when it is no digit.
unsigned digitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned>(c - 'A') + 10;
  if (c >= 'a' && c <= 'z') return static_cast<unsigned>(c - 'a') + 10;
  return 36;
}

std::uint64_t appendDigit(std::uint64_t magnitude, unsigned radix, unsigned digit) {
  return std::min(magnitude * radix + digit, kSaturated);
}

// Only the first 18 significant digits of a mantissa count; with them the
// mantissa is an exact integer below 10^18.
constexpr int kSignificantDigits = 18;

// Exponents are clamped far outside the range where a float can result, so
// that the decimal exponent never overflows however the text and the field
// shift it.
constexpr long kExponentClamp = 100000;

// Blanks and tabs before a plain field, then its sign.
std::size_t skipLeadingBlanks(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  return i;
}

}  // namespace

bool parsePlainInteger(std::string_view text, std::int32_t& value) {
  std::size_t i = skipLeadingBlanks(text);
  const std::size_t n = text.size();
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Nine digits never reach 2^31; longer texts take the full rules.
  if (n - i > 9) return false;
  std::int32_t magnitude = 0;
  for (; i < n; ++i) {
    const unsigned digit = static_cast<unsigned>(text[i] - '0');
    if (digit > 9) return false;
    magnitude = magnitude * 10 + static_cast<std::int32_t>(digit);
  }
  value = negative ? -magnitude : magnitude;
  return true;
}

bool parsePlainReal(std::string_view text, int impliedDecimals, int scaleFactor, float& value) {
  const std::size_t n = text.size();
  if (n > 100) return false;
  std::size_t i = skipLeadingBlanks(text);
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Leading zeros add nothing to the mantissa; they count among the digits
  // here, which only makes a long text take the full rules.
  std::uint64_t mantissa = 0;
  // The digits before the point, then those after it.
  const std::size_t first = i;
  for (unsigned digit; i < n && (digit = static_cast<unsigned>(text[i] - '0')) <= 9; ++i)
    mantissa = mantissa * 10 + digit;
  int point = 0;
  int decimals = 0;  // digits after the point
  if (i < n && text[i] == '.') {
    point = 1;
    const std::size_t after = ++i;
    for (unsigned digit; i < n && (digit = static_cast<unsigned>(text[i] - '0')) <= 9; ++i)
      mantissa = mantissa * 10 + digit;
    decimals = static_cast<int>(i - after);
  }
  const auto digits = static_cast<std::size_t>(i - first) - static_cast<std::size_t>(point);
  bool exponentGiven = false;
  if (i < n) {
    const char c = text[i];
    if (c != 'E' && c != 'e' && c != 'D' && c != 'd') return false;
    exponentGiven = true;
    ++i;
  }
  if (digits == 0 || digits > 15) return false;
  // The exponent: a letter, an optional sign and one to three digits; a
  // sign alone, blanks or more digits take the full rules.
  long written = 0;
  if (exponentGiven) {
    bool below = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
      below = text[i] == '-';
      ++i;
    }
    if (i == n || n - i > 3) return false;
    for (; i < n; ++i) {
      const unsigned digit = static_cast<unsigned>(text[i] - '0');
      if (digit > 9) return false;
      written = written * 10 + digit;
    }
    if (below) written = -written;
  }
  // The scale factor counts only without an exponent.
  long exponent = -static_cast<long>(decimals) + (exponentGiven ? written : -scaleFactor);
  if (point == 0) exponent -= impliedDecimals;
  return plainword::plainValue(mantissa, exponent, negative, value);
}

IoError parseInteger(std::string_view text, std::int32_t& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }

  unsigned radix = 10;
  const std::size_t hash = text.find('#', i);
  if (hash != std::string_view::npos) {
    std::uint64_t given = 0;
    for (std::size_t j = i; j < hash; ++j) {
      if (!isDecimalDigit(text[j])) return IoError::InvalidInteger;
      given = appendDigit(given, 10, digitValue(text[j]));
    }
    if (hash > i) {
      if (given < 2 || given > 36) return IoError::IllegalRadix;
      radix = static_cast<unsigned>(given);
    } else {
      radix = 16;
    }
    i = hash + 1;
  }

  std::uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    if (text[i] == '#') return IoError::MultipleRadix;
    const unsigned digit = digitValue(text[i]);
    if (digit >= radix) return IoError::InvalidInteger;
    magnitude = appendDigit(magnitude, radix, digit);
  }

  if (hash == std::string_view::npos) {
    if (magnitude > kLargestDecimal) return IoError::IntegerOverflow;
    const auto m = static_cast<std::int32_t>(magnitude);
    value = negative ? -m : m;
    return IoError::None;
  }
  // A radix text gives the bits of the item: patterns from 2^31 on are the
  // negative values, and a minus sign negates in two's complement.
  if (magnitude > kLargestPattern) return IoError::IntegerOverflow;
  std::uint32_t pattern = static_cast<std::uint32_t>(magnitude);
  if (negative) pattern = 0u - pattern;
  value = static_cast<std::int32_t>(pattern);
  return IoError::None;
}

IoError parseReal(std::string_view text, int impliedDecimals, int scaleFactor, float& value) {
  if (text.size() > 100) return IoError::InvalidReal;
  const std::size_t n = text.size();
  std::size_t i = 0;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }

  // The mantissa as its significant digits and a decimal exponent:
  // value = digits * 10^exponent.
  std::uint64_t mantissa = 0;  // the kept digits as a number
  int kept = 0;
  bool anyDigit = false;
  bool point = false;
  long exponent = 0;
  for (; i < n; ++i) {
    const char c = text[i];
    if (isDecimalDigit(c)) {
      anyDigit = true;
      if (kept == 0 && c == '0') {
        if (point) --exponent;
      } else if (kept < kSignificantDigits) {
        ++kept;
        mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
        if (point) --exponent;
      } else if (!point) {
        ++exponent;  // a dropped digit before the point still counts for the magnitude
      }
    } else if (c == '.') {
      if (point) return anyDigit ? IoError::InvalidReal : IoError::RealIndefinite;
      point = true;
    } else {
      break;
    }
  }

  bool hasExponent = false;
  long written = 0;
  if (i < n) {
    const char c = text[i];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      ++i;
    } else if (c != '+' && c != '-') {
      return IoError::InvalidReal;
    }
    bool exponentNegative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
      exponentNegative = text[i] == '-';
      ++i;
    }
    if (i == n) return IoError::InvalidReal;
    for (; i < n; ++i) {
      if (!isDecimalDigit(text[i])) return IoError::InvalidReal;
      written = std::min(written * 10 + (text[i] - '0'), kExponentClamp);
    }
    hasExponent = true;
    if (exponentNegative) written = -written;
  }

  if (!anyDigit) {
    value = 0.0f;
    return IoError::None;
  }
  if (kept == 0) {
    value = negative ? -0.0f : 0.0f;
    return IoError::None;
  }

  exponent += hasExponent ? written : -static_cast<long>(scaleFactor);
  if (!point) exponent -= impliedDecimals;
  exponent = std::clamp(exponent, -kExponentClamp, kExponentClamp);

  // The value lies between 10^(kept+exponent-1) and 10^(kept+exponent).
  const long magnitude = kept + exponent;
  if (magnitude > 40) return IoError::RealOverflow;
  // The nearest double: at once where digits and power are exact doubles,
  // else from the digits as big integers.
  double result = 0.0;
  if (!nearestDoubleAtOnce(mantissa, exponent, result)) result = nearestDouble(mantissa, exponent);
  if (result > static_cast<double>(FLT_MAX)) return IoError::RealOverflow;
  const float stored = static_cast<float>(result);
  value = negative ? -stored : stored;
  return IoError::None;
}
