// Stand-in conversions until the full text rules land.
#include "recio/number-text.h"

#include <charconv>
#include <cmath>
#include <string>

// Converts the text of integer and real fields with std::from_chars, returning 0 or an error
// number and leaving value untouched on error. A leading plus is dropped first because from_chars
// does not accept one, and an empty text or a lone sign reads as zero.
int parseInteger(std::string_view text, std::int32_t& value) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text == "-") {
    value = 0;
    return 0;
  }
  std::int32_t v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec == std::errc::result_out_of_range) return 6100;
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return 6101;
  value = v;
  return 0;
}

int parseReal(std::string_view text, int impliedDecimals, int scaleFactor, float& value) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text == "-") {
    value = 0.0f;
    return 0;
  }
  double v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return 6103;
  bool hasPoint = text.find('.') != std::string_view::npos;
  // With impliedDecimals 2, "1234" becomes 12.34 while "12.34" stays as it is; scaleFactor 1 then
  // makes either 1.234.
  if (!hasPoint) v /= std::pow(10.0, impliedDecimals);
  v *= std::pow(10.0, -scaleFactor);
  value = static_cast<float>(v);
  return 0;
}
