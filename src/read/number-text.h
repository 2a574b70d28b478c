// The text forms of integers and reals, shared by free-form and
// format-directed input.
#pragma once

#include <cstdint>
#include <string_view>

#include "io/report.h"
#include "read/plain-word.h"

// Converts an integer text: an optional sign and decimal digits (magnitude at
// most 2147483647), or an optional sign, an optional decimal radix from 2 to
// 36 (16 when absent), "#" and digits of that radix giving a 32-bit pattern
// (a pattern of 2147483648 or more is negative; "-" negates it). A text with
// no digits (empty, a sign alone, "#") is 0. The text may be of any length.
// Returns IoError::None and sets value, or returns the error and leaves
// value unchanged: 6100 magnitude too large, 6101 a character outside the form,
// 6302 a second "#", 6303 a radix outside 2 to 36.
[[nodiscard]] IoError parseInteger(std::string_view text, std::int32_t& value);

// Converts a real text: an optional sign, decimal digits with at most one
// point, and an optional exponent ("E", "e", "D" or "d" with an optional
// sign, or a sign alone, followed by decimal digits). Only the first 18
// significant digits count. A text without mantissa digits is 0.0.
//
// Without a decimal point its last impliedDecimals digits are decimals;
// without an exponent the value is multiplied by ten to the power
// -scaleFactor. Both are exact shifts of the decimal exponent: the decimal
// value is rounded once to the nearest double and then to the nearest float.
//
// Returns IoError::None and sets value, or returns the error and leaves
// value unchanged: 6102 two points before any digit, 6103 a text outside the form
// or longer than 100 characters, 6104 a magnitude above the largest float.
// A magnitude below the float range gives a denormal or zero, no error.
[[nodiscard]] IoError parseReal(std::string_view text, int impliedDecimals, int scaleFactor,
                            float& value);

// The plain form of a numeric field as a tower record usually holds it:
// blanks or tabs, then an optional sign, then decimal digits (for a real at
// most one point among them, and at most 15 digits in all, then perhaps an
// exponent: E, e, D or d, an optional sign and one to three digits), and
// nothing else. For such a text these give exactly what parseInteger and parseReal
// give for it without its leading blanks, in one pass; for any other text
// they return false and leave value unchanged, and the caller converts the
// text by the full rules.
[[nodiscard]] bool parsePlainInteger(std::string_view text, std::int32_t& value);
[[nodiscard]] bool parsePlainReal(std::string_view text, int impliedDecimals, int scaleFactor,
                                  float& value);

// The same conversions for a text that lies inside record, the whole record
// it was taken from: they give what the two above give for text, whatever
// the rest of record holds. The rest only lets a field of up to eight
// characters be read as one word of eight bytes, and a real field of up to
// sixteen as two, the bytes next to it standing in as blanks.
[[nodiscard]] inline bool parsePlainInteger(std::string_view text, std::string_view record,
                                            std::int32_t& value) {
  std::uint64_t word = 0;
  if (plainword::fieldWord(text, record, word) && plainword::integerFromWord(word, value))
    return true;
  return parsePlainInteger(text, value);
}

[[nodiscard]] inline bool parsePlainReal(std::string_view text, std::string_view record,
                                         int impliedDecimals, int scaleFactor, float& value) {
  std::uint64_t word = 0, second = 0;
  if (plainword::fieldWord(text, record, word) &&
      plainword::realFromWord(word, impliedDecimals, scaleFactor, value))
    return true;
  if (plainword::fieldWideWords(text, record, word, second) &&
      plainword::realFromWideWords(word, second, impliedDecimals, scaleFactor, value))
    return true;
  return parsePlainReal(text, impliedDecimals, scaleFactor, value);
}
