// The hour of the timing build towerflux-without-hour: each result a copy
// of one of the hour's values, so that a run of it costs what a run costs
// apart from the hourly computation. Linked in place of the real hour; its
// output is not the program's.
#include "flux/hour.h"

namespace {

HourResult copiedHour(const ControlData& control, const HourRecord& record) {
  auto slot = [&](int k) { return record.V[control.ICOL[k - 1] - 1]; };
  HourResult result;
  result.IDAY = record.IDAY;
  result.IHOUR = record.IHOUR;
  result.CARRY = slot(4);
  result.U2 = slot(5);
  result.THB12 = slot(1);
  result.THB03 = slot(6);
  result.DTHDZ = slot(7);
  // A wind speed: never above the caution's 400.
  result.HO = slot(2);
  return result;
}

}  // namespace

HourResult computeHour(const RunConstants&, const ControlData& control, ControlTerms&,
                       const HourRecord& record, UnstableHour*) {
  return copiedHour(control, record);
}

HourResult computeHour(const RunConstants&, const ControlData& control, const HourRecord& record,
                       UnstableHour*) {
  return copiedHour(control, record);
}
