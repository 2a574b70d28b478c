// An independent reading of integer and real texts.
#include "number-reference.h"

#include <cfloat>
#include <cstdlib>
#include <string>

namespace {

// Reads number texts by plain arithmetic, to give the value or the error numbers that another
// reader's result can be compared with. Both readers take an optional sign and then walk the
// characters, sharing only the digit test and no state. The integer reader splits into a decimal
// and a radix path, and the radix path goes on after an error to collect every number that may be
// reported. The real reader stops at its first error and leaves rounding to strtod.
bool decimal(char c) { return c >= '0' && c <= '9'; }

// Letters of either case count from 10, so 'f' is 15 and 'Z' is 35. Whether the digit fits the
// radix is left to the caller.
int radixDigit(char c) {
  if (decimal(c)) return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return -1;
}

}  // namespace

// An empty text or a lone sign has no digit to reject and converts to 0.
IntegerExpectation referenceInteger(std::string_view text) {
  IntegerExpectation e;
  std::string_view body = text;
  bool minus = false;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    minus = body[0] == '-';
    body.remove_prefix(1);
  }
  const std::size_t hashes = [&] {
    std::size_t n = 0;
    for (char c : body) n += c == '#';
    return n;
  }();
  if (hashes == 0) {
    unsigned long long magnitude = 0;
    for (char c : body) {
      if (!decimal(c)) {
        e.errors.insert(6101);
        return e;
      }
      magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
      // Held just above the limit: times ten it is over again, so an overflow is remembered
      // without wrapping. The loop goes on because a later bad character gives 6101 instead.
      if (magnitude > 2147483647ull) magnitude = 2147483648ull;
    }
    // The limit is tested before the sign is applied, so "-2147483648" is an overflow as well.
    if (magnitude > 2147483647ull) {
      e.errors.insert(6100);
      return e;
    }
    e.value = static_cast<std::int32_t>(minus ? -static_cast<long long>(magnitude)
                                              : static_cast<long long>(magnitude));
    return e;
  }
  // With a radix mark several rules may break at once; which one a reader
  // meets first depends on the order it looks, so any of them is right.
  const std::size_t mark = body.find('#');
  std::string_view given = body.substr(0, mark);
  std::string_view digits = body.substr(mark + 1);
  if (hashes > 1) e.errors.insert(6302);
  // Stands when nothing precedes the mark: "#FF" is 255, while "2#101" is 5.
  int radix = 16;
  bool givenValid = true;
  for (char c : given) givenValid = givenValid && decimal(c);
  if (!givenValid) {
    e.errors.insert(6101);
  } else if (!given.empty()) {
    long long r = 0;
    // The cap keeps a long radix text from overflowing and still leaves it out of range.
    for (char c : given) r = std::min(r * 10 + (c - '0'), 1000LL);
    if (r < 2 || r > 36) e.errors.insert(6303);
    radix = static_cast<int>(r);
  }
  unsigned long long pattern = 0;
  for (char c : digits) {
    if (c == '#') continue;
    const int d = radixDigit(c);
    if (d < 0 || (givenValid && radix >= 2 && radix <= 36 && d >= radix)) {
      e.errors.insert(6101);
      continue;
    }
    // A radix out of range cannot weigh the digits, so 2 stands in and the scan can still find an
    // overflow.
    pattern = pattern * static_cast<unsigned>(radix < 2 || radix > 36 ? 2 : radix) +
              static_cast<unsigned>(d);
    if (pattern > 4294967295ull) pattern = 4294967296ull;
  }
  if (pattern > 4294967295ull && !(radix < 2 || radix > 36)) e.errors.insert(6100);
  if (!e.errors.empty()) {
    // A radix text with a bad radix or a bad digit may still overflow first.
    if (pattern > 4294967295ull) e.errors.insert(6100);
    return e;
  }
  // The digits fill all 32 bits, unlike the decimal path: "#FFFFFFFF" is -1 and "#80000000" the
  // lowest integer. Negating the unsigned pattern cannot overflow.
  std::uint32_t bits = static_cast<std::uint32_t>(pattern);
  if (minus) bits = ~bits + 1u;
  e.value = static_cast<std::int32_t>(bits);
  return e;
}

// With two implied decimals "12345" becomes 12345e-2, or 123.45; a point in the text overrides
// them.
RealExpectation referenceReal(std::string_view text, int impliedDecimals, int scaleFactor) {
  RealExpectation e;
  if (text.size() > 100) {
    e.errors.insert(6103);
    return e;
  }
  std::size_t i = 0;
  bool minus = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) minus = text[i++] == '-';

  std::string mantissa;  // every digit, in order
  long long beforePoint = -1;  // digits before the point, -1 without a point
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (decimal(c)) {
      mantissa += c;
    } else if (c == '.') {
      if (beforePoint >= 0) {
        // A second point before any digit, as in "..", gives 6102; after a digit, as in "1.2.", it
        // gives 6103.
        e.errors.insert(mantissa.empty() ? 6102 : 6103);
        return e;
      }
      beforePoint = static_cast<long long>(mantissa.size());
    } else {
      break;
    }
  }
  bool exponentGiven = false;
  long long exponent = 0;
  if (i < text.size()) {
    const char c = text[i];
    const bool letter = c == 'E' || c == 'e' || c == 'D' || c == 'd';
    // A sign alone may open the exponent, so "1+5" reads as "1E+5".
    if (!letter && c != '+' && c != '-') {
      e.errors.insert(6103);
      return e;
    }
    if (letter) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) {
      e.errors.insert(6103);
      return e;
    }
    for (; i < text.size(); ++i) {
      if (!decimal(text[i])) {
        e.errors.insert(6103);
        return e;
      }
      // Capped so that a long exponent cannot overflow; the value is far out of range by then.
      exponent = std::min(exponent * 10 + (text[i] - '0'), 1000000000LL);
    }
    if (negative) exponent = -exponent;
    exponentGiven = true;
  }
  if (mantissa.empty()) return e;  // 0.0 whatever well-formed exponent follows

  // value = int(mantissa) * 10^(point - size), of which the first 18
  // significant digits count.
  const long long point = beforePoint < 0 ? static_cast<long long>(mantissa.size()) : beforePoint;
  const std::size_t zeros = mantissa.find_first_not_of('0');
  if (zeros == std::string::npos) return e;
  std::string significant = mantissa.substr(zeros, 18);
  // For "0012.5" the point is 4, zeros 2 and significant "125", so the power is -1 and the text
  // 125e-1. Digits after the 18th are dropped, but their places still count.
  long long power = point - static_cast<long long>(zeros) -
                    static_cast<long long>(significant.size());
  if (beforePoint < 0) power -= impliedDecimals;
  // A given exponent replaces the scale factor; without one, a scale factor of 2 turns "5" into
  // 0.05.
  power += exponentGiven ? exponent : -static_cast<long long>(scaleFactor);
  if (power > 1000000) power = 1000000;
  if (power < -1000000) power = -1000000;
  const std::string decimalText = significant + "e" + std::to_string(power);
  const double nearest = std::strtod(decimalText.c_str(), nullptr);
  // Compared as a double, before narrowing, so infinity from strtod is caught too. A value too
  // small becomes zero or a subnormal without an error.
  if (nearest > static_cast<double>(FLT_MAX)) {
    e.errors.insert(6104);
    return e;
  }
  const float stored = static_cast<float>(nearest);
  e.value = minus ? -stored : stored;
  return e;
}
