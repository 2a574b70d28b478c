// The rare tests of the double pass's arithmetic.
#include "flux/bounded-arithmetic.h"

#include <cmath>

// The product r·b, split into two halves that multiply without rounding,
// gives back a exactly when r is the quotient.
bool isExactQuotient(double a, double b, double r) {
  const auto split = [](double x, double& high, double& low) {
    const double t = x * 134217729.0;  // 2^27 + 1
    high = t - (t - x);
    low = x - high;
  };
  // Far from overflow and underflow, where the split and the products are
  // exact.
  const auto moderate = [](double x) { return std::fabs(x) < 0x1p400 && std::fabs(x) > 0x1p-400; };
  if (!(moderate(a) && moderate(b) && moderate(r))) return false;
  double rHigh, rLow, bHigh, bLow;
  split(r, rHigh, rLow);
  split(b, bHigh, bLow);
  const double p = r * b;
  const double error = ((rHigh * bHigh - p) + rHigh * bLow + rLow * bHigh) + rLow * bLow;
  return a - p == error;
}

// A zero operand is the extended value itself, sign included, whatever its
// relative bound (one that is not a number or infinite stands for doubt);
// times or by an operand whose sign is known (a bound below 1) it gives the
// same zero in both. (For a quotient, b is the divisor, already required to
// be a normal double.)
bool isExactZero(double r, BoundedDouble a, BoundedDouble b) {
  if (r != 0.0) return false;
  if (a.value == 0.0 && a.relative < 1.0) return b.relative < 1.0;
  return b.value == 0.0 && b.relative < 1.0 && a.relative < 1.0;
}
