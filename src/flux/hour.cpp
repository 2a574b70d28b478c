// The hourly computation.
#include "flux/hour.h"

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "flux/extended.h"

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

// The arithmetic of the hour that reports every failure at the operation
// that raises it.
struct ReportingArithmetic {
  static Extended load(float v) { return extended::load(v); }
  static float store(Extended v) { return extended::store(v); }
  static Extended add(Extended a, Extended b) { return extended::add(a, b); }
  static Extended sub(Extended a, Extended b) { return extended::sub(a, b); }
  static Extended mul(Extended a, Extended b) { return extended::mul(a, b); }
  static Extended div(Extended a, Extended b) { return extended::div(a, b); }
  static bool less(Extended a, Extended b) { return extended::less(a, b); }
  static bool equal(Extended a, Extended b) { return extended::equal(a, b); }
  static Extended ln(Extended x) { return extended::ln(x); }
  static Extended squareRoot(Extended x) { return extended::squareRoot(x); }
  static Extended arcTangent(Extended x) { return extended::arcTangent(x); }
  static Extended powerQuarter(Extended x) { return extended::powerQuarter(x); }
};

// The same operations on the same values, as the processor carries them
// out, with nothing tested on the way. What could end the run is only
// noted: an argument outside the plain domain of a function (zero and
// denormals included), a not-a-number compared or among the inputs, and the
// processor's own flags of invalid operation, division by zero and overflow.
// An hour with any such note is computed again with the reporting
// arithmetic, which then ends the run where it must, or gives the hour.
struct NotingArithmetic {
  bool doubtful{false};

  static bool plainPositive(Extended x) { return x >= LDBL_MIN && x <= LDBL_MAX; }

  static Extended load(float v) { return v; }
  static float store(Extended v) { return static_cast<float>(v); }
  static Extended add(Extended a, Extended b) { return a + b; }
  static Extended sub(Extended a, Extended b) { return a - b; }
  static Extended mul(Extended a, Extended b) { return a * b; }
  static Extended div(Extended a, Extended b) { return a / b; }
  bool less(Extended a, Extended b) {
    if (std::isnan(a) || std::isnan(b)) doubtful = true;
    return a < b;
  }
  bool equal(Extended a, Extended b) {
    if (std::isnan(a) || std::isnan(b)) doubtful = true;
    return a == b;
  }
  Extended ln(Extended x) {
    if (!plainPositive(x)) doubtful = true;
    return logl(x);
  }
  Extended squareRoot(Extended x) {
    if (!plainPositive(x)) doubtful = true;
    return sqrtl(x);
  }
  Extended arcTangent(Extended x) {
    if (std::isnan(x)) doubtful = true;
    return x == 0 ? x : atanl(x);
  }
  Extended powerQuarter(Extended base) {
    if (!plainPositive(base)) doubtful = true;
    return sqrtl(sqrtl(base));
  }
};

// A term of the control data: computed when first needed, then kept.
template <typename Compute>
Extended controlTerm(std::optional<long double>& term, Compute compute) {
  if (!term) term = compute();
  return *term;
}

// Each assignment of the computation: the right-hand side in extended
// precision from the 32-bit values it names, rounded once when stored.
//   psi_m and psi_h are written out term by term, left to right, in the
// order the profile relations are accumulated; reordering them would change
// the last bits of USTAR and THSTAR.
//   ln((1 + X1·X1)/2) stands in both denominators; the friction denominator
// computes it first and hands it on, as the same extended value.
template <typename Arithmetic>
struct Hour {
  Arithmetic& a;
  const RunConstants& c;
  const ControlData& control;
  ControlTerms& terms;
  bool unstableHour{false};

  Extended frictionDenominator(Extended Z0, Extended Z1, Extended X0, Extended X1,
                               Extended& logX1) {
    const Extended one = 1.0L, two = 2.0L;
    Extended d = controlTerm(terms.logZ1Z0, [&] { return a.ln(a.div(Z1, Z0)); });
    d = a.sub(d, a.mul(two, a.ln(a.div(a.add(one, X1), two))));
    d = a.add(d, a.mul(two, a.arcTangent(X1)));
    d = a.add(d, a.mul(two, a.ln(a.div(a.add(one, X0), two))));
    d = a.sub(d, a.mul(two, a.arcTangent(X0)));
    logX1 = a.ln(a.div(a.add(one, a.mul(X1, X1)), two));
    d = a.sub(d, logX1);
    d = a.add(d, a.ln(a.div(a.add(a.mul(X0, X0), one), two)));
    Extended halfPi = a.div(a.load(c.PI), two);
    d = a.sub(d, halfPi);
    d = a.add(d, halfPi);
    return d;
  }

  Extended heatDenominator(Extended Z1, Extended Z2, Extended X2, Extended logX1) {
    const Extended one = 1.0L, two = 2.0L;
    Extended d = controlTerm(terms.logZ2Z1, [&] { return a.ln(a.div(Z2, Z1)); });
    d = a.sub(d, a.mul(two, a.ln(a.div(a.add(one, a.mul(X2, X2)), two))));
    d = a.add(d, a.mul(two, logX1));
    return d;
  }

  Extended stabilityVariable(Extended z, Extended OBL) {
    return a.powerQuarter(a.sub(1.0L, a.div(a.mul(z, 16.0L), OBL)));
  }

  HourResult compute(const HourRecord& record, UnstableHour& profile) {
    auto slot = [&](int k) { return record.V[control.ICOL[k - 1] - 1]; };
    const float T1 = slot(1), U1 = slot(2), T2 = slot(3), CARRY = slot(4),
                U2 = slot(5), T3 = slot(6), T0 = slot(7);

    const Extended GAMMA = a.load(c.GAMMA);
    const Extended Z0 = a.load(control.Z0), Z1 = a.load(control.Z1),
                   Z2 = a.load(control.Z2), Z3 = a.load(control.Z3);

    const float TH1 = a.store(a.add(a.mul(GAMMA, Z1), a.load(T1)));
    const float TH2 = a.store(a.add(a.mul(GAMMA, Z2), a.load(T2)));
    const float TH3 = a.store(a.add(a.mul(GAMMA, Z3), a.load(T3)));
    const float TH0 = a.store(a.load(T0));

    const float DTHDZ = a.store(a.add(a.div(a.sub(a.load(T3), a.load(T0)), Z3), GAMMA));
    const float THB12 = a.store(a.div(a.add(a.load(TH1), a.load(TH2)), 2.0L));
    const float THB03 = a.store(a.div(a.add(a.load(TH3), a.load(TH0)), 2.0L));
    const float TBAR = a.store(a.div(a.add(a.load(T1), a.load(T2)), 2.0L));

    HourResult result;
    result.IDAY = record.IDAY;
    result.IHOUR = record.IHOUR;
    result.CARRY = CARRY;
    result.U2 = U2;
    result.THB12 = THB12;
    result.THB03 = THB03;
    result.DTHDZ = DTHDZ;
    result.HO = 0.0f;

    if (!a.less(a.load(TH2), a.load(TH1))) return result;

    const Extended gradient = a.div(a.sub(a.load(TH2), a.load(TH1)), a.sub(Z2, Z1));
    const Extended buoyancy = a.div(a.load(c.G), a.load(TBAR));
    Extended shearSquared;
    if (!a.equal(a.load(U2), a.load(U1))) {
      Extended shear = a.div(a.sub(a.load(U2), a.load(U1)), a.sub(Z2, Z1));
      shearSquared = a.mul(shear, shear);
    } else {
      Extended shear = a.div(a.load(U1), Z1);
      shearSquared = a.mul(shear, shear);
    }
    const float RI = a.store(a.div(a.mul(gradient, buoyancy), shearSquared));
    const Extended rootZ1Z2 =
        controlTerm(terms.rootZ1Z2, [&] { return a.squareRoot(a.mul(Z1, Z2)); });
    const float OBL = a.store(a.div(rootZ1Z2, a.load(RI)));
    const float X0 = a.store(stabilityVariable(Z0, a.load(OBL)));
    const float X1 = a.store(stabilityVariable(Z1, a.load(OBL)));
    const float X2 = a.store(stabilityVariable(Z2, a.load(OBL)));
    Extended logX1 = 0.0L;
    const float USTAR =
        a.store(a.div(a.mul(a.load(c.VK), a.load(U1)),
                      frictionDenominator(Z0, Z1, a.load(X0), a.load(X1), logX1)));
    const float THSTAR = a.store(a.div(a.mul(a.load(c.VK), a.sub(a.load(TH2), a.load(TH1))),
                                       heatDenominator(Z1, Z2, a.load(X2), logX1)));
    const float HO = a.store(
        -a.mul(a.mul(a.mul(a.load(c.RHO), a.load(c.CP)), a.load(USTAR)), a.load(THSTAR)));
    result.HO = HO;
    profile = {RI, OBL, X0, X1, X2, USTAR, THSTAR};
    unstableHour = true;
    return result;
  }
};

constexpr int kFailureFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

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
  Hour<NotingArithmetic> first{noting, c, control, termsKnown ? terms : tried};
  HourResult result = first.compute(record, profile);
  bool unstableHour = first.unstableHour;
  // The results are in memory before the flags are read.
  asm volatile("" : : "m"(result), "m"(profile), "m"(tried) : "memory");
  if (noting.doubtful || std::fetestexcept(kFailureFlags)) {
    std::feclearexcept(kFailureFlags);
    ReportingArithmetic reporting;
    Hour<ReportingArithmetic> again{reporting, c, control, terms};
    result = again.compute(record, profile);
    unstableHour = again.unstableHour;
  } else if (!termsKnown) {
    terms = tried;
  }
  if (unstable && unstableHour) *unstable = profile;
  return result;
}
