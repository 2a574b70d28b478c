// The mathematical functions of the hourly computation on their plain
// domain: one integer computation of the logarithm and the arc tangent for
// every carrier of the format, so that every build gives the same bits.
#include "arithmetic/extended.h"

#include "arithmetic/extended-functions.h"

namespace extended {

template <>
SoftExtended lnOf(SoftExtended x) {
  return SoftExtended::fromBits(logarithmBits(x.bits()));
}
template <>
SoftExtended arcTangentOf(SoftExtended x) {
  return SoftExtended::fromBits(arcTangentBits(x.bits()));
}

#if TOWERFLUX_HARDWARE_EXTENDED_AVAILABLE
template <>
long double lnOf(long double x) {
  return fromBits<long double>(logarithmBits(bitsOf(x)));
}
template <>
long double arcTangentOf(long double x) {
  return fromBits<long double>(arcTangentBits(bitsOf(x)));
}
#endif

}  // namespace extended
