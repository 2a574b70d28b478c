// The hourly computation.
#include "flux/hour.h"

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

// The same operations on the same values, carried out with nothing tested
// on the way. What could end the run is only noted: an argument outside the
// plain domain of a function (zero and denormals included), a not-a-number
// compared or among the inputs, and the failure flags of invalid operation,
// division by zero and overflow. An hour with any such note is computed
// again with the reporting arithmetic, which then ends the run where it
// must, or gives the hour.
struct NotingArithmetic : ReportingArithmetic<Extended> {
  bool doubtful{false};

  static Extended load(float v) { return extended::widen<Extended>(v); }
  static float store(Extended v) { return extended::narrow(v); }
  static Extended add(Extended a, Extended b) { return a + b; }
  static Extended sub(Extended a, Extended b) { return a - b; }
  static Extended mul(Extended a, Extended b) { return a * b; }
  static Extended div(Extended a, Extended b) { return a / b; }
  bool less(Extended a, Extended b) {
    if (extended::isNaN(a) || extended::isNaN(b)) doubtful = true;
    return a < b;
  }
  bool equal(Extended a, Extended b) {
    if (extended::isNaN(a) || extended::isNaN(b)) doubtful = true;
    return a == b;
  }
  // Outside the plain domain the value given back is never used: the hour
  // is computed again.
  Extended ln(Extended x) {
    if (!extended::isPlainPositive(x)) {
      doubtful = true;
      return x;
    }
    return extended::lnOf(x);
  }
  Extended squareRoot(Extended x) {
    if (!extended::isPlainPositive(x)) doubtful = true;
    return extended::rootOf(x);
  }
  Extended arcTangent(Extended x) {
    if (extended::isNaN(x)) {
      doubtful = true;
      return x;
    }
    return x == Extended{0} ? x : extended::arcTangentOf(x);
  }
  Extended powerQuarter(Extended base) {
    if (!extended::isPlainPositive(base)) doubtful = true;
    return extended::rootOf(extended::rootOf(base));
  }
};

template <typename Arithmetic>
Hour<Arithmetic> hourWith(Arithmetic& a, const RunConstants& c, const ControlData& control,
                          ControlTerms& terms) {
  return Hour<Arithmetic>{a, c, control, terms.rootZ1Z2, terms.logZ1Z0, terms.logZ2Z1};
}

bool anyNotANumber(const RunConstants& c, const ControlData& control, const HourRecord& record) {
  bool found = std::isnan(c.PI) || std::isnan(c.VK) || std::isnan(c.CP) || std::isnan(c.G) ||
               std::isnan(c.RHO) || std::isnan(c.GAMMA) || std::isnan(control.Z0) ||
               std::isnan(control.Z1) || std::isnan(control.Z2) || std::isnan(control.Z3);
  for (float v : record.V) found = found || std::isnan(v);
  return found;
}

}  // namespace

HourResult computeHour(const RunConstants& constants, const ControlData& control,
                       const HourRecord& record, UnstableHour* unstable) {
  ControlTerms terms;
  return computeHour(constants, control, terms, record, unstable);
}

// Most hours fail nowhere, and testing every operation as it is carried out
// costs as much as the arithmetic itself. So the hour is first computed with
// the noting arithmetic, new kept terms held apart; only an hour with a
// note is computed again, from the start, with the reporting arithmetic,
// which gives the same values and raises at the same operation as if it had
// been the only computation.
HourResult computeHour(const RunConstants& c, const ControlData& control, ControlTerms& terms,
                       const HourRecord& record, UnstableHour* unstable) {
  // A flag left set by work before the hour only makes the hour computed
  // twice; the flags are cleared whenever one is found set.
  NotingArithmetic noting;
  noting.doubtful = anyNotANumber(c, control, record);
  // Terms that are all known are only read; otherwise new ones go into a
  // copy that is kept only if the hour needs no second computation.
  const bool termsKnown = terms.rootZ1Z2 && terms.logZ1Z0 && terms.logZ2Z1;
  ControlTerms tried;
  if (!termsKnown) tried = terms;
  UnstableHour profile;
  auto first = hourWith(noting, c, control, termsKnown ? terms : tried);
  HourResult result = first.compute(record, profile);
  bool unstableHour = first.unstableHour;
#if defined(__GNUC__)
  // The results are in memory before the flags are read.
  asm volatile("" : : "m"(result), "m"(profile), "m"(tried) : "memory");
#endif
  if (noting.doubtful || extended::anyFailureRaised<Extended>()) {
    extended::clearFailures<Extended>();
    ReportingArithmetic<Extended> reporting;
    auto again = hourWith(reporting, c, control, terms);
    result = again.compute(record, profile);
    unstableHour = again.unstableHour;
  } else if (!termsKnown) {
    terms = tried;
  }
  if (unstable && unstableHour) *unstable = profile;
  return result;
}
