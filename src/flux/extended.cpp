// The mathematical functions of the hourly computation.
#include "flux/extended.h"

namespace extended {
namespace {

bool countsAsZero(Extended x) {
  return x == 0 || std::fpclassify(x) == FP_SUBNORMAL;
}

}  // namespace

Extended checkedNotFinite(Extended r, Extended a, Extended b) {
  if (std::isnan(r)) {
    if (!std::isnan(a) && !std::isnan(b)) raiseFloatingPointException(kInvalid);
  } else if (std::isinf(r) && std::isfinite(a) && std::isfinite(b)) {
    raiseFloatingPointException(kOverflow);
  }
  return r;
}

Extended checkedQuotientNotFinite(Extended r, Extended a, Extended b) {
  if (b == 0 && std::isfinite(a) && a != 0) raiseFloatingPointException(kDivideByZero);
  return checkedNotFinite(r, a, b);
}

Extended ln(Extended x) {
  if (std::isnan(x)) raiseMathFailure("log", 1);
  if (std::isinf(x)) raiseMathFailure("log", x > 0 ? 3 : 1);
  if (countsAsZero(x)) raiseMathFailure("log", 2);
  if (x < 0) raiseMathFailure("log", 1);
  return logl(x);
}

Extended squareRoot(Extended x) {
  if (std::isnan(x)) raiseMathFailure("sqrt", 1);
  if (std::isinf(x)) raiseMathFailure("sqrt", x > 0 ? 3 : 1);
  if (countsAsZero(x)) return 0.0L;
  if (x < 0) raiseMathFailure("sqrt", 1);
  return sqrtl(x);
}

Extended arcTangent(Extended x) {
  if (std::isnan(x)) raiseMathFailure("atan", 1);
  if (x == 0) return x;
  return atanl(x);
}

// The fourth root as two square roots: the square root is correctly rounded
// on every host, where the exponential and logarithm of the power form are
// not, and it is several times faster. Both forms agree on the stored 32-bit
// results (a test compares them over a large sample).
Extended powerQuarter(Extended base) {
  if (std::isnan(base)) raiseMathFailure("** ", 1);
  if (countsAsZero(base)) return 0.0L;
  if (base < 0) raiseMathFailure("** ", 1);
  return sqrtl(sqrtl(base));
}

}  // namespace extended
