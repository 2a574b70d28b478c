// The hourly computation.
#include "flux/hour.h"

#include <bit>
#include <cstdint>

#include "flux/extended.h"

using namespace extended;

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
Extended frictionDenominator(const RunConstants& c, ControlTerms& terms, Extended Z0,
                             Extended Z1, Extended X0, Extended X1, Extended& logX1) {
  const Extended one = 1.0L, two = 2.0L;
  Extended d = controlTerm(terms.logZ1Z0, [&] { return ln(div(Z1, Z0)); });
  d = sub(d, mul(two, ln(div(add(one, X1), two))));
  d = add(d, mul(two, arcTangent(X1)));
  d = add(d, mul(two, ln(div(add(one, X0), two))));
  d = sub(d, mul(two, arcTangent(X0)));
  logX1 = ln(div(add(one, mul(X1, X1)), two));
  d = sub(d, logX1);
  d = add(d, ln(div(add(mul(X0, X0), one), two)));
  Extended halfPi = div(load(c.PI), two);
  d = sub(d, halfPi);
  d = add(d, halfPi);
  return d;
}

Extended heatDenominator(ControlTerms& terms, Extended Z1, Extended Z2, Extended X2,
                         Extended logX1) {
  const Extended one = 1.0L, two = 2.0L;
  Extended d = controlTerm(terms.logZ2Z1, [&] { return ln(div(Z2, Z1)); });
  d = sub(d, mul(two, ln(div(add(one, mul(X2, X2)), two))));
  d = add(d, mul(two, logX1));
  return d;
}

Extended stabilityVariable(Extended z, Extended OBL) {
  return powerQuarter(sub(1.0L, div(mul(z, 16.0L), OBL)));
}

}  // namespace

HourResult computeHour(const RunConstants& constants, const ControlData& control,
                       const HourRecord& record, UnstableHour* unstable) {
  ControlTerms terms;
  return computeHour(constants, control, terms, record, unstable);
}

HourResult computeHour(const RunConstants& c, const ControlData& control, ControlTerms& terms,
                       const HourRecord& record, UnstableHour* unstable) {
  auto slot = [&](int k) { return record.V[control.ICOL[k - 1] - 1]; };
  const float T1 = slot(1), U1 = slot(2), T2 = slot(3), CARRY = slot(4),
              U2 = slot(5), T3 = slot(6), T0 = slot(7);

  const Extended GAMMA = load(c.GAMMA);
  const Extended Z0 = load(control.Z0), Z1 = load(control.Z1),
                 Z2 = load(control.Z2), Z3 = load(control.Z3);

  const float TH1 = store(add(mul(GAMMA, Z1), load(T1)));
  const float TH2 = store(add(mul(GAMMA, Z2), load(T2)));
  const float TH3 = store(add(mul(GAMMA, Z3), load(T3)));
  const float TH0 = store(load(T0));

  const float DTHDZ = store(add(div(sub(load(T3), load(T0)), Z3), GAMMA));
  const float THB12 = store(div(add(load(TH1), load(TH2)), 2.0L));
  const float THB03 = store(div(add(load(TH3), load(TH0)), 2.0L));
  const float TBAR = store(div(add(load(T1), load(T2)), 2.0L));

  HourResult result;
  result.IDAY = record.IDAY;
  result.IHOUR = record.IHOUR;
  result.CARRY = CARRY;
  result.U2 = U2;
  result.THB12 = THB12;
  result.THB03 = THB03;
  result.DTHDZ = DTHDZ;
  result.HO = 0.0f;

  if (!less(load(TH2), load(TH1))) return result;

  const Extended gradient = div(sub(load(TH2), load(TH1)), sub(Z2, Z1));
  const Extended buoyancy = div(load(c.G), load(TBAR));
  Extended shearSquared;
  if (!equal(load(U2), load(U1))) {
    Extended shear = div(sub(load(U2), load(U1)), sub(Z2, Z1));
    shearSquared = mul(shear, shear);
  } else {
    Extended shear = div(load(U1), Z1);
    shearSquared = mul(shear, shear);
  }
  const float RI = store(div(mul(gradient, buoyancy), shearSquared));
  const Extended rootZ1Z2 = controlTerm(terms.rootZ1Z2, [&] { return squareRoot(mul(Z1, Z2)); });
  const float OBL = store(div(rootZ1Z2, load(RI)));
  const float X0 = store(stabilityVariable(Z0, load(OBL)));
  const float X1 = store(stabilityVariable(Z1, load(OBL)));
  const float X2 = store(stabilityVariable(Z2, load(OBL)));
  Extended logX1 = 0.0L;
  const float USTAR = store(div(mul(load(c.VK), load(U1)),
                                frictionDenominator(c, terms, Z0, Z1, load(X0), load(X1), logX1)));
  const float THSTAR = store(div(mul(load(c.VK), sub(load(TH2), load(TH1))),
                                 heatDenominator(terms, Z1, Z2, load(X2), logX1)));
  const float HO = store(-mul(mul(mul(load(c.RHO), load(c.CP)), load(USTAR)), load(THSTAR)));
  result.HO = HO;
  if (unstable) *unstable = {RI, OBL, X0, X1, X2, USTAR, THSTAR};
  return result;
}
