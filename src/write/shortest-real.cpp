// The shortest decimal text of a 32-bit real.
#include "write/shortest-real.h"

#include <charconv>

std::string shortestReal(float value) {
  char text[64];
  auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}
