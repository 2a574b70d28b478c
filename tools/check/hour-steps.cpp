// The hourly computation with each assignment named.
#include "check/hour-steps.h"

#include "flux/extended.h"

using namespace extended;

namespace {

// Computes one hour's fluxes assignment by assignment, so that a stop can be tied to the step it
// happened in. The computation names each step before its arithmetic and records each stored value
// in order, both through a helper that refers to the trace being filled. Work inside an assignment
// is done in Extended, while the named results pass on as 32-bit reals. A RunReport thrown on the
// way ends the hour, and the entry point returns the trace with the last step named and the values
// reached before it.
struct Tracer {
  HourTrace& trace;

  void at(std::string_view step) { trace.step = step; }
  // Returns the value so that it can wrap an initialiser; when the argument throws, the name is
  // not recorded.
  float keep(std::string_view name, float value) {
    trace.reached.emplace_back(name, value);
    return value;
  }
};

void runHour(Tracer& t, const RunConstants& c, const ControlData& control,
             const HourRecord& record) {
  // Both k and the ICOL entries count from 1: ICOL[0] = 3 makes T1 come from V[2]. The entries
  // must already lie within V.
  auto slot = [&](int k) { return record.V[control.ICOL[k - 1] - 1]; };
  const float T1 = t.keep("T1", slot(1)), U1 = t.keep("U1", slot(2)),
              T2 = t.keep("T2", slot(3)), CARRY = t.keep("CARRY", slot(4)),
              U2 = t.keep("U2", slot(5)), T3 = t.keep("T3", slot(6)),
              T0 = t.keep("T0", slot(7));
  const Extended one = 1.0L, two = 2.0L;
  t.at("loading the heights and GAMMA");
  const Extended GAMMA = load(c.GAMMA);
  const Extended Z0 = load(control.Z0), Z1 = load(control.Z1), Z2 = load(control.Z2),
                 Z3 = load(control.Z3);

  t.at("TH1 = GAMMA*Z1 + T1");
  // Later steps load the stored 32-bit TH1 again; carrying the unrounded sum on instead could
  // change their last digits.
  const float TH1 = t.keep("TH1", store(add(mul(GAMMA, Z1), load(T1))));
  t.at("TH2 = GAMMA*Z2 + T2");
  const float TH2 = t.keep("TH2", store(add(mul(GAMMA, Z2), load(T2))));
  t.at("TH3 = GAMMA*Z3 + T3");
  const float TH3 = t.keep("TH3", store(add(mul(GAMMA, Z3), load(T3))));
  t.at("TH0 = T0");
  const float TH0 = t.keep("TH0", store(load(T0)));
  t.at("DTHDZ = (T3 - T0)/Z3 + GAMMA");
  const float DTHDZ = t.keep("DTHDZ", store(add(div(sub(load(T3), load(T0)), Z3), GAMMA)));
  t.at("THB12 = (TH1 + TH2)/2");
  const float THB12 = t.keep("THB12", store(div(add(load(TH1), load(TH2)), two)));
  t.at("THB03 = (TH3 + TH0)/2");
  const float THB03 = t.keep("THB03", store(div(add(load(TH3), load(TH0)), two)));
  t.at("TBAR = (T1 + T2)/2");
  const float TBAR = t.keep("TBAR", store(div(add(load(T1), load(T2)), two)));

  HourResult& result = t.trace.result;
  // Filled before the stability test, so an hour that returns there, or stops later, still has its
  // other fields and an HO of 0.
  result = {record.IDAY, record.IHOUR, CARRY, U2, THB12, THB03, DTHDZ, 0.0f};

  t.at("the stability test TH2 < TH1");
  // Equal temperatures return here too, so TH2 - TH1 is below zero from here on.
  if (!less(load(TH2), load(TH1))) return;

  t.at("RI: the gradient (TH2 - TH1)/(Z2 - Z1)");
  const Extended gradient = div(sub(load(TH2), load(TH1)), sub(Z2, Z1));
  t.at("RI: the buoyancy G/TBAR");
  const Extended buoyancy = div(load(c.G), load(TBAR));
  Extended shearSquared;
  t.at("RI: comparing U2 with U1");
  // Equal winds would make the shear zero and RI a division by it, so the shear from the ground to
  // Z1 is used instead: U1 = 4 and Z1 = 2 give 2, squared 4.
  if (!equal(load(U2), load(U1))) {
    t.at("RI: the shear (U2 - U1)/(Z2 - Z1)");
    Extended shear = div(sub(load(U2), load(U1)), sub(Z2, Z1));
    shearSquared = mul(shear, shear);
    t.at("RI = gradient*(G/TBAR)/((U2 - U1)/(Z2 - Z1))^2");
  } else {
    t.at("RI: the shear U1/Z1 (U2 equals U1)");
    Extended shear = div(load(U1), Z1);
    shearSquared = mul(shear, shear);
    t.at("RI = gradient*(G/TBAR)/(U1/Z1)^2 (U2 equals U1)");
  }
  const float RI = t.keep("RI", store(div(mul(gradient, buoyancy), shearSquared)));
  t.at("OBL: sqrt(Z1*Z2)");
  const Extended root = squareRoot(mul(Z1, Z2));
  t.at("OBL = sqrt(Z1*Z2)/RI");
  const float OBL = t.keep("OBL", store(div(root, load(RI))));

  // With z = 2 and OBL = -32 the quotient is -1, so the result is the fourth root of 2, about
  // 1.189.
  auto stability = [&](std::string_view name, std::string_view step, Extended z) {
    t.at(step);
    return t.keep(name, store(powerQuarter(sub(1.0L, div(mul(z, 16.0L), load(OBL))))));
  };
  const float X0 = stability("X0", "X0 = (1 - 16*Z0/OBL)^0.25", Z0);
  const float X1 = stability("X1", "X1 = (1 - 16*Z1/OBL)^0.25", Z1);
  const float X2 = stability("X2", "X2 = (1 - 16*Z2/OBL)^0.25", Z2);

  const Extended eX0 = load(X0), eX1 = load(X1), eX2 = load(X2);
  t.at("USTAR: ln(Z1/Z0)");
  // The X1 and X0 terms enter with opposite signs; if X1 equals X0 they cancel and ln(Z1/Z0)
  // remains.
  Extended Dm = ln(div(Z1, Z0));
  t.at("USTAR: 2*ln((1 + X1)/2)");
  Dm = sub(Dm, mul(two, ln(div(add(one, eX1), two))));
  t.at("USTAR: 2*atan(X1)");
  Dm = add(Dm, mul(two, arcTangent(eX1)));
  t.at("USTAR: 2*ln((1 + X0)/2)");
  Dm = add(Dm, mul(two, ln(div(add(one, eX0), two))));
  t.at("USTAR: 2*atan(X0)");
  Dm = sub(Dm, mul(two, arcTangent(eX0)));
  t.at("USTAR: ln((1 + X1*X1)/2)");
  Dm = sub(Dm, ln(div(add(one, mul(eX1, eX1)), two)));
  t.at("USTAR: ln((X0*X0 + 1)/2)");
  Dm = add(Dm, ln(div(add(mul(eX0, eX0), one), two)));
  t.at("USTAR: PI/2");
  Extended halfPi = div(load(c.PI), two);
  // The two halves cancel on paper, but each operation may round Dm, so dropping them could change
  // its last bits.
  Dm = sub(Dm, halfPi);
  Dm = add(Dm, halfPi);
  t.at("USTAR = VK*U1/D_m");
  const float USTAR = t.keep("USTAR", store(div(mul(load(c.VK), load(U1)), Dm)));

  t.at("THSTAR: ln(Z2/Z1)");
  Extended Dh = ln(div(Z2, Z1));
  t.at("THSTAR: 2*ln((1 + X2*X2)/2)");
  Dh = sub(Dh, mul(two, ln(div(add(one, mul(eX2, eX2)), two))));
  t.at("THSTAR: 2*ln((1 + X1*X1)/2)");
  Dh = add(Dh, mul(two, ln(div(add(one, mul(eX1, eX1)), two))));
  t.at("THSTAR = VK*(TH2 - TH1)/D_h");
  const float THSTAR =
      t.keep("THSTAR", store(div(mul(load(c.VK), sub(load(TH2), load(TH1))), Dh)));

  t.at("HO = -(RHO*CP*USTAR*THSTAR)");
  result.HO = t.keep(
      "HO", store(-mul(mul(mul(load(c.RHO), load(c.CP)), load(USTAR)), load(THSTAR))));
}

}  // namespace

HourTrace traceHour(const RunConstants& constants, const ControlData& control,
                    const HourRecord& record) {
  HourTrace trace;
  Tracer tracer{trace};
  try {
    runHour(tracer, constants, control, record);
    // Reached after stable hours too; a throw skips it, which leaves the failing step in the
    // trace.
    trace.step = {};
  } catch (const RunReport& report) {
    trace.failed = true;
    trace.report = report;
  }
  return trace;
}
