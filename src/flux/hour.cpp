// The hourly computation.
#include "flux/hour.h"

#include "flux/bounded-arithmetic.h"
#include "flux/extended.h"
#include "flux/hour-computation.h"

RunConstants makeRunConstants() {
  RunConstants c;
  c.PI = 3.1415927f;
  c.VK = 0.4f;
  c.CP = 1020.0f;
  c.G = 9.8f;
  c.RHO = 1.188f;
  c.GAMMA = 0.0098f;
  return c;
}

namespace {

template <typename Arithmetic, typename Term>
Hour<Arithmetic> hourWith(Arithmetic& a, const RunConstants& c, const ControlData& control,
                          std::optional<Term>& root, std::optional<Term>& logZ1Z0,
                          std::optional<Term>& logZ2Z1) {
  return Hour<Arithmetic>{a, c, control, root, logZ1Z0, logZ2Z1};
}

// The hour with the reporting arithmetic in extended precision: the
// definition, and the one computation that raises a report.
HourResult exactHour(const RunConstants& c, const ControlData& control, ControlTerms& terms,
                     const HourRecord& record, UnstableHour* unstable) {
  UnstableHour profile;
  ReportingArithmetic<Extended> reporting;
  auto exact = hourWith(reporting, c, control, terms.rootZ1Z2, terms.logZ1Z0, terms.logZ2Z1);
  HourResult result = exact.compute(record, profile);
  if (unstable && exact.unstableHour) *unstable = profile;
  return result;
}

// The double pass of an hour, from the bounded terms it is given; given
// says whether it gave the hour, and then the terms are the ones to keep.
// The result is built where the caller's is (a copy of it, stored field by
// field just before, would be read back at a stall).
struct BoundedHour {
  BoundedArithmetic<> bounded;
  UnstableHour profile;
  Hour<BoundedArithmetic<>> fast;

  BoundedHour(const RunConstants& c, const ControlData& control,
              std::optional<BoundedDouble>& root, std::optional<BoundedDouble>& logZ1Z0,
              std::optional<BoundedDouble>& logZ2Z1)
      : fast{hourWith(bounded, c, control, root, logZ1Z0, logZ2Z1)} {
    bounded.doubtful = !kDoublePassHolds;
  }
  // Every operation of the double pass is taken in line: called one by
  // one, they would spend more on the calls than on the arithmetic.
  [[gnu::flatten]] HourResult compute(const HourRecord& record) {
    return kDoublePassHolds ? fast.compute(record, profile) : HourResult{};
  }
  bool given(UnstableHour* unstable) const {
    if (bounded.doubtful) return false;
    if (unstable && fast.unstableHour) *unstable = profile;
    return true;
  }
};

}  // namespace

// An hour on its own needs the terms of the control data in extended
// precision only when the double pass cannot give it, so they are made only
// then.
HourResult computeHour(const RunConstants& constants, const ControlData& control,
                       const HourRecord& record, UnstableHour* unstable) {
  std::optional<BoundedDouble> root, logZ1Z0, logZ2Z1;
  BoundedHour pass(constants, control, root, logZ1Z0, logZ2Z1);
  HourResult result = pass.compute(record);
  if (pass.given(unstable)) return result;
  ControlTerms terms;
  result = exactHour(constants, control, terms, record, unstable);
  return result;
}

// Nearly every hour is decided by the double pass: it gives the stored
// values of the extended computation, or finds that its bound cannot vouch
// for one of them, or that some step might fail. Only then is the hour
// computed again, from the start, with the reporting arithmetic in extended
// precision, which gives the same values and raises at the same operation
// as if it had been the only computation. New bounded terms are kept only
// from an hour the double pass gave.
HourResult computeHour(const RunConstants& c, const ControlData& control, ControlTerms& terms,
                       const HourRecord& record, UnstableHour* unstable) {
  std::optional<BoundedDouble> root = terms.boundedRootZ1Z2, logZ1Z0 = terms.boundedLogZ1Z0,
                               logZ2Z1 = terms.boundedLogZ2Z1;
  BoundedHour pass(c, control, root, logZ1Z0, logZ2Z1);
  HourResult result = pass.compute(record);
  if (pass.given(unstable)) {
    terms.boundedRootZ1Z2 = root;
    terms.boundedLogZ1Z0 = logZ1Z0;
    terms.boundedLogZ2Z1 = logZ2Z1;
    return result;
  }
  result = exactHour(c, control, terms, record, unstable);
  return result;
}
