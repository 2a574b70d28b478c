// An independent reading of integer and real texts for the fuzz targets:
// the forms written out again from their rules, with the set of errors a
// text may give where more than one rule breaks.
#pragma once

#include <cstdint>
#include <set>
#include <string_view>

struct IntegerExpectation {
  std::set<int> errors;  // empty: the text converts to value
  std::int32_t value{0};
};

struct RealExpectation {
  std::set<int> errors;  // empty: the text converts to value
  float value{0.0f};     // the sign of a zero is not decided here
};

IntegerExpectation referenceInteger(std::string_view text);

RealExpectation referenceReal(std::string_view text, int impliedDecimals, int scaleFactor);
