// The mathematical functions of the hourly computation on their plain
// domain.
#include "flux/extended.h"

namespace extended {

#if TOWERFLUX_HARDWARE_EXTENDED_AVAILABLE
template <>
long double lnOf(long double x) {
  return logl(x);
}
template <>
long double arcTangentOf(long double x) {
  return atanl(x);
}
template <>
SoftExtended lnOf(SoftExtended x) {
  return SoftExtended::fromBits(bitsOf(logl(fromBits<long double>(x.bits()))));
}
template <>
SoftExtended arcTangentOf(SoftExtended x) {
  return SoftExtended::fromBits(bitsOf(atanl(fromBits<long double>(x.bits()))));
}
#endif

}  // namespace extended
