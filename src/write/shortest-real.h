// The shortest decimal text of a 32-bit real, as the tools show values.
#pragma once

#include <string>

// The shortest decimal text that reads back to the same 32-bit real.
std::string shortestReal(float value);
