// The hourly computation.
#include "flux/hour.h"

#include "arithmetic/extended.h"
#include "flux/bounded-arithmetic.h"
#include "flux/hour-computation.h"

namespace {

// The hour with the reporting arithmetic in extended precision: the
// definition, and the one computation that raises a report.
HourResult exactHour(const RunConstants& c, const ControlData& control, ControlTerms& terms,
                     const HourRecord& record, UnstableHour* unstable) {
  UnstableHour profile;
  ReportingArithmetic<Extended> reporting;
  Hour<ReportingArithmetic<Extended>> exact{reporting, c, control, terms.exact};
  HourResult result = exact.compute(record, profile);
  if (unstable && exact.unstableHour) *unstable = profile;
  return result;
}

// The double pass of an hour; true when it gave the hour. With kPrepared,
// every term of the control data is prepared already; otherwise the hour
// computes the terms it reaches, into terms of its own. Every operation of
// the pass is taken in line: called one by one, they would spend more on
// the calls than on the arithmetic. The arithmetic is this function's own,
// so that its doubt stays in a register rather than in the caller's memory.
template <bool kPrepared>
[[gnu::flatten]] bool doublePassHour(const RunConstants& c, const ControlData& control,
                                     BoundedTerms& terms, const HourRecord& record,
                                     HourResult& result, UnstableHour* unstable) {
  BoundedArithmetic<> bounded;
  Hour<BoundedArithmetic<>, kPrepared, BoundedTerms> fast{bounded, c, control, terms};
  UnstableHour profile;
  result = fast.compute(record, profile);
  if (bounded.doubtful) return false;
  if (unstable && fast.unstableHour) *unstable = profile;
  return true;
}

}  // namespace

// Nearly every hour is decided by the double pass: it gives the stored
// values of the extended computation, or finds that its bound cannot vouch
// for one of them, or that some step might fail. Only then is the hour
// computed again, from the start, with the reporting arithmetic in extended
// precision, which gives the same values and raises at the same operation
// as if it had been the only computation.
HourResult computeHour(const RunConstants& c, const ControlData& control, ControlTerms& terms,
                       const HourRecord& record, UnstableHour* unstable) {
  // One result on every path, built where the caller's is (a copy of it,
  // stored field by field just before, would be read back at a stall).
  HourResult result;
  if constexpr (kDoublePassHolds) {
    if (!terms.boundedPrepared) {
      terms.boundedUsable = prepareDoublePassTerms<BoundedArithmetic<>>(c, control, terms.bounded);
      terms.boundedPrepared = true;
    }
    if (terms.boundedUsable &&
        doublePassHour<true>(c, control, terms.bounded, record, result, unstable))
      return result;
  }
  result = exactHour(c, control, terms, record, unstable);
  return result;
}

// An hour on its own computes only the terms of the control data it
// reaches, in the double pass and, when that cannot give the hour, in the
// exact computation.
HourResult computeHour(const RunConstants& constants, const ControlData& control,
                       const HourRecord& record, UnstableHour* unstable) {
  HourResult result;
  if constexpr (kDoublePassHolds) {
    BoundedTerms own;
    if (doublePassHour<false>(constants, control, own, record, result, unstable)) return result;
  }
  ControlTerms terms;
  result = exactHour(constants, control, terms, record, unstable);
  return result;
}
