// An independent exact layout of Fw.d fields, to check the editor against:
// shared by the editing tests and the editing fuzz target.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

// An independent layout: the exact expansion as fixed-point text, rounded
// half up at its 16th significant digit, then at the 7th significant digit
// or the last decimal, whichever comes first, read off by position.
inline std::string referenceField(float x, int w, int d) {
  char exact[400];
  std::snprintf(exact, sizeof exact, "%.160f", static_cast<double>(std::fabs(x)));
  std::string text(exact);
  std::size_t point = text.find('.');
  std::string digits = text.substr(0, point) + text.substr(point + 1);
  std::ptrdiff_t whole = static_cast<std::ptrdiff_t>(point);  // digits before the point

  auto roundAt = [&](std::ptrdiff_t keep) {  // keep digits[0 .. keep)
    if (keep < 0) keep = 0;
    if (keep >= static_cast<std::ptrdiff_t>(digits.size())) return;
    bool up = digits[keep] >= '5';
    for (std::size_t i = keep; i < digits.size(); ++i) digits[i] = '0';
    for (std::ptrdiff_t i = keep - 1; up && i >= 0; --i) {
      if (digits[i] == '9') {
        digits[i] = '0';
      } else {
        ++digits[i];
        up = false;
      }
    }
    if (up) {
      digits.insert(digits.begin(), '1');
      ++whole;
    }
  };
  auto firstSignificant = [&] {
    std::size_t f = digits.find_first_not_of('0');
    return f == std::string::npos ? static_cast<std::ptrdiff_t>(digits.size())
                                  : static_cast<std::ptrdiff_t>(f);
  };
  roundAt(firstSignificant() + 16);
  roundAt(std::min(firstSignificant() + 7, whole + d));

  std::string integer = digits.substr(0, whole);
  integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size()));
  std::string decimals = digits.substr(whole, d);
  decimals.resize(d, '0');
  bool shownZero = (integer + decimals).find_first_not_of('0') == std::string::npos;
  std::string field;
  if (std::signbit(x) && !shownZero) field.push_back('-');
  field.append(integer.empty() && d == 0 ? std::string_view("0") : std::string_view(integer));
  field.push_back('.');
  field.append(decimals);
  if (static_cast<int>(field.size()) > w) return std::string(w, '*');
  return std::string(w - field.size(), ' ') + field;
}
