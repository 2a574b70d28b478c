// The text forms of integers and reals, shared by free-form and
// format-directed input.
#pragma once

#include <cstdint>
#include <string_view>

// Converts an integer text (optional sign, decimal digits, or a radix form
// with "#"). Returns 0, or the error number: 6100, 6101, 6302 or 6303.
[[nodiscard]] int parseInteger(std::string_view text, std::int32_t& value);

// Converts a real text. Without a decimal point its last impliedDecimals
// digits are decimals; without an exponent the value is multiplied by ten to
// the power -scaleFactor. Returns 0, or the error number: 6102, 6103 or 6104.
[[nodiscard]] int parseReal(std::string_view text, int impliedDecimals, int scaleFactor,
                            float& value);
