// The hourly computation written once, for every way of carrying its
// arithmetic: Hour<Arithmetic> takes the operations, and the types of the
// values they work on, from the arithmetic it is given.
#pragma once

#include <cmath>
#include <optional>
#include <string_view>
#include <utility>

#include "arithmetic/extended.h"
#include "flux/hour.h"
#include "flux/records.h"

// The arithmetic of the hour that reports every failure at the operation
// that raises it: the definition of the computation.
template <typename V>
struct ReportingArithmetic {
  using Value = V;
  static Value constant(int n) { return Value(n); }
  static Value load(float v) { return extended::load<Value>(v); }
  // A value this hour has stored, loaded again: the same load.
  static Value reload(float v) { return load(v); }
  static float store(Value v) { return extended::store(v); }
  static Value add(Value a, Value b) { return extended::add(a, b); }
  static Value sub(Value a, Value b) { return extended::sub(a, b); }
  static Value mul(Value a, Value b) { return extended::mul(a, b); }
  static Value div(Value a, Value b) { return extended::div(a, b); }
  static Value negate(Value a) { return -a; }
  static bool less(Value a, Value b) { return extended::less(a, b); }
  static bool equal(Value a, Value b) { return extended::equal(a, b); }
  static Value ln(Value x) { return extended::ln(x); }
  static Value squareRoot(Value x) { return extended::squareRoot(x); }
  static Value arcTangent(Value x) { return extended::arcTangent(x); }
  static Value powerQuarter(Value x) { return extended::powerQuarter(x); }
  // Where the hour stands, for an arithmetic that tells it: the step about
  // to be carried out, each quantity as it is stored and the two
  // denominators. The program's own arithmetics note nothing.
  static void step(std::string_view) {}
  static float stored(std::string_view, float value) { return value; }
  static void term(std::string_view, Value) {}
};

// Each assignment of the computation: the right-hand side in extended
// precision from the 32-bit values it names, rounded once when stored.
//   psi_m and psi_h are written out term by term, left to right, in the
// order the profile relations are accumulated; reordering them would change
// the last bits of USTAR and THSTAR.
//   ln((1 + X1·X1)/2) stands in both denominators; the friction denominator
// computes it first and hands it on, as the same extended value.
//   The terms of the control data are taken from the kept ones, and a term
// not yet kept is computed where the computation first needs it. An hour
// with kPrepared set is given every term already computed (prepareTerms).
//   Each value is named with auto: an arithmetic may give the results of
// its operations types of their own (the double pass's exact values and
// bounds), and the hour only hands each result on. Terms holds each term
// of the control data as its arithmetic gives it.
template <typename Arithmetic, bool kPrepared = false,
          typename Terms = KeptTerms<typename Arithmetic::Value>>
struct Hour {
  Arithmetic& a;
  const RunConstants& c;
  const ControlData& control;
  Terms& kept;
  bool unstableHour{false};

  template <typename Term, typename Compute>
  Term keptTerm(std::optional<Term>& slot, Compute compute) {
    if constexpr (kPrepared) {
      return *slot;
    } else {
      if (!slot) slot = compute();
      return *slot;
    }
  }

  auto GAMMA() { return keptTerm(kept.GAMMA, [&] { return a.load(c.GAMMA); }); }
  auto Z0() { return keptTerm(kept.Z0, [&] { return a.load(control.Z0); }); }
  auto Z1() { return keptTerm(kept.Z1, [&] { return a.load(control.Z1); }); }
  auto Z2() { return keptTerm(kept.Z2, [&] { return a.load(control.Z2); }); }
  auto Z3() { return keptTerm(kept.Z3, [&] { return a.load(control.Z3); }); }
  auto G() { return keptTerm(kept.G, [&] { return a.load(c.G); }); }
  auto VK() { return keptTerm(kept.VK, [&] { return a.load(c.VK); }); }
  auto gammaZ1() { return keptTerm(kept.gammaZ1, [&] { return a.mul(GAMMA(), Z1()); }); }
  auto gammaZ2() { return keptTerm(kept.gammaZ2, [&] { return a.mul(GAMMA(), Z2()); }); }
  auto gammaZ3() { return keptTerm(kept.gammaZ3, [&] { return a.mul(GAMMA(), Z3()); }); }
  auto heightStep() { return keptTerm(kept.heightStep, [&] { return a.sub(Z2(), Z1()); }); }
  auto sixteenZ0() { return keptTerm(kept.sixteenZ0, [&] { return a.mul(Z0(), a.constant(16)); }); }
  auto sixteenZ1() { return keptTerm(kept.sixteenZ1, [&] { return a.mul(Z1(), a.constant(16)); }); }
  auto sixteenZ2() { return keptTerm(kept.sixteenZ2, [&] { return a.mul(Z2(), a.constant(16)); }); }
  auto rhoCp() {
    return keptTerm(kept.rhoCp, [&] { return a.mul(a.load(c.RHO), a.load(c.CP)); });
  }
  auto halfPi() {
    return keptTerm(kept.halfPi, [&] { return a.div(a.load(c.PI), a.constant(2)); });
  }
  auto rootZ1Z2() {
    return keptTerm(kept.rootZ1Z2, [&] { return a.squareRoot(a.mul(Z1(), Z2())); });
  }
  auto logZ1Z0() { return keptTerm(kept.logZ1Z0, [&] { return a.ln(a.div(Z1(), Z0())); }); }
  auto logZ2Z1() { return keptTerm(kept.logZ2Z1, [&] { return a.ln(a.div(Z2(), Z1())); }); }

  // Every term, in the order the computation first reaches them, so that
  // each comes after the terms it is made of: each is given the term's slot
  // and the computation that keeps it there.
  template <typename Each>
  void prepareTerms(Each each) {
    each(kept.GAMMA, [&] { GAMMA(); });
    each(kept.Z0, [&] { Z0(); });
    each(kept.Z1, [&] { Z1(); });
    each(kept.Z2, [&] { Z2(); });
    each(kept.Z3, [&] { Z3(); });
    each(kept.gammaZ1, [&] { gammaZ1(); });
    each(kept.gammaZ2, [&] { gammaZ2(); });
    each(kept.gammaZ3, [&] { gammaZ3(); });
    each(kept.heightStep, [&] { heightStep(); });
    each(kept.G, [&] { G(); });
    each(kept.rootZ1Z2, [&] { rootZ1Z2(); });
    each(kept.sixteenZ0, [&] { sixteenZ0(); });
    each(kept.sixteenZ1, [&] { sixteenZ1(); });
    each(kept.sixteenZ2, [&] { sixteenZ2(); });
    each(kept.logZ1Z0, [&] { logZ1Z0(); });
    each(kept.halfPi, [&] { halfPi(); });
    each(kept.VK, [&] { VK(); });
    each(kept.logZ2Z1, [&] { logZ2Z1(); });
    each(kept.rhoCp, [&] { rhoCp(); });
  }

  // D_m, and ln((1 + X1·X1)/2) for D_h.
  template <typename Loaded>
  auto frictionDenominator(Loaded X0, Loaded X1) {
    const auto one = a.constant(1), two = a.constant(2);
    a.step("USTAR: ln(Z1/Z0)");
    auto d = logZ1Z0();
    a.step("USTAR: 2*ln((1 + X1)/2)");
    d = a.sub(d, a.mul(two, a.ln(a.div(a.add(one, X1), two))));
    a.step("USTAR: 2*atan(X1)");
    d = a.add(d, a.mul(two, a.arcTangent(X1)));
    a.step("USTAR: 2*ln((1 + X0)/2)");
    d = a.add(d, a.mul(two, a.ln(a.div(a.add(one, X0), two))));
    a.step("USTAR: 2*atan(X0)");
    d = a.sub(d, a.mul(two, a.arcTangent(X0)));
    a.step("USTAR: ln((1 + X1*X1)/2)");
    const auto logX1 = a.ln(a.div(a.add(one, a.mul(X1, X1)), two));
    d = a.sub(d, logX1);
    a.step("USTAR: ln((X0*X0 + 1)/2)");
    d = a.add(d, a.ln(a.div(a.add(a.mul(X0, X0), one), two)));
    // The pi/2 of psi_m(X0) and the one of psi_m(X1) come last in the
    // stated accumulation, one taken away and one added back; in extended
    // precision the pair can change the last bit of the sum, so it stays.
    a.step("USTAR: PI/2");
    d = a.sub(d, halfPi());
    d = a.add(d, halfPi());
    a.term("D_m", d);
    return std::pair{d, logX1};
  }

  template <typename Loaded, typename Logarithm>
  auto heatDenominator(Loaded X2, Logarithm logX1) {
    const auto one = a.constant(1), two = a.constant(2);
    a.step("THSTAR: ln(Z2/Z1)");
    auto d = logZ2Z1();
    a.step("THSTAR: 2*ln((1 + X2*X2)/2)");
    d = a.sub(d, a.mul(two, a.ln(a.div(a.add(one, a.mul(X2, X2)), two))));
    a.step("THSTAR: 2*ln((1 + X1*X1)/2)");
    d = a.add(d, a.mul(two, logX1));
    a.term("D_h", d);
    return d;
  }

  // (1 - 16·z/OBL)^0.25, given 16·z.
  template <typename Term, typename Loaded>
  auto stabilityVariable(Term sixteenZ, Loaded OBL) {
    return a.powerQuarter(a.sub(a.constant(1), a.div(sixteenZ, OBL)));
  }

  HourResult compute(const HourRecord& record, UnstableHour& profile) {
    auto slot = [&](int k) { return record.V[control.ICOL[k - 1] - 1]; };
    const float T1 = a.stored("T1", slot(1)), U1 = a.stored("U1", slot(2)),
                T2 = a.stored("T2", slot(3)), CARRY = a.stored("CARRY", slot(4)),
                U2 = a.stored("U2", slot(5)), T3 = a.stored("T3", slot(6)),
                T0 = a.stored("T0", slot(7));

    a.step("loading the heights and GAMMA");
    GAMMA(), Z0(), Z1(), Z2(), Z3();
    const auto two = a.constant(2);

    a.step("TH1 = GAMMA*Z1 + T1");
    const float TH1 = a.stored("TH1", a.store(a.add(gammaZ1(), a.load(T1))));
    a.step("TH2 = GAMMA*Z2 + T2");
    const float TH2 = a.stored("TH2", a.store(a.add(gammaZ2(), a.load(T2))));
    a.step("TH3 = GAMMA*Z3 + T3");
    const float TH3 = a.stored("TH3", a.store(a.add(gammaZ3(), a.load(T3))));
    a.step("TH0 = T0");
    const float TH0 = a.stored("TH0", a.store(a.load(T0)));
    a.step("DTHDZ = (T3 - T0)/Z3 + GAMMA");
    const float DTHDZ =
        a.stored("DTHDZ", a.store(a.add(a.div(a.sub(a.load(T3), a.load(T0)), Z3()), GAMMA())));
    a.step("THB12 = (TH1 + TH2)/2");
    const float THB12 = a.stored("THB12", a.store(a.div(a.add(a.reload(TH1), a.reload(TH2)), two)));
    a.step("THB03 = (TH3 + TH0)/2");
    const float THB03 = a.stored("THB03", a.store(a.div(a.add(a.reload(TH3), a.reload(TH0)), two)));
    a.step("TBAR = (T1 + T2)/2");
    const float TBAR = a.stored("TBAR", a.store(a.div(a.add(a.load(T1), a.load(T2)), two)));

    HourResult result;
    result.IDAY = record.IDAY;
    result.IHOUR = record.IHOUR;
    result.CARRY = CARRY;
    result.U2 = U2;
    result.THB12 = THB12;
    result.THB03 = THB03;
    result.DTHDZ = DTHDZ;
    result.HO = 0.0f;

    a.step("the stability test TH2 < TH1");
    if (!a.less(a.reload(TH2), a.reload(TH1))) return result;

    a.step("RI: the gradient (TH2 - TH1)/(Z2 - Z1)");
    const auto gradient = a.div(a.sub(a.reload(TH2), a.reload(TH1)), heightStep());
    a.step("RI: the buoyancy G/TBAR");
    const auto buoyancy = a.div(G(), a.reload(TBAR));
    a.step("RI: comparing U2 with U1");
    const auto shearSquared = [&] {
      if (!a.equal(a.load(U2), a.load(U1))) {
        a.step("RI: the shear (U2 - U1)/(Z2 - Z1)");
        const auto shear = a.div(a.sub(a.load(U2), a.load(U1)), heightStep());
        const auto squared = a.mul(shear, shear);
        a.step("RI = gradient*(G/TBAR)/((U2 - U1)/(Z2 - Z1))^2");
        return squared;
      }
      a.step("RI: the shear U1/Z1 (U2 equals U1)");
      const auto shear = a.div(a.load(U1), Z1());
      const auto squared = a.mul(shear, shear);
      a.step("RI = gradient*(G/TBAR)/(U1/Z1)^2 (U2 equals U1)");
      return squared;
    }();
    const float RI = a.stored("RI", a.store(a.div(a.mul(gradient, buoyancy), shearSquared)));
    a.step("OBL: sqrt(Z1*Z2)");
    const auto root = rootZ1Z2();
    a.step("OBL = sqrt(Z1*Z2)/RI");
    const float OBL = a.stored("OBL", a.store(a.div(root, a.reload(RI))));
    a.step("X0 = (1 - 16*Z0/OBL)^0.25");
    const float X0 = a.stored("X0", a.store(stabilityVariable(sixteenZ0(), a.reload(OBL))));
    a.step("X1 = (1 - 16*Z1/OBL)^0.25");
    const float X1 = a.stored("X1", a.store(stabilityVariable(sixteenZ1(), a.reload(OBL))));
    a.step("X2 = (1 - 16*Z2/OBL)^0.25");
    const float X2 = a.stored("X2", a.store(stabilityVariable(sixteenZ2(), a.reload(OBL))));

    const auto [Dm, logX1] = frictionDenominator(a.reload(X0), a.reload(X1));
    a.step("USTAR = VK*U1/D_m");
    const float USTAR =
        a.stored("USTAR", a.store(a.div(a.mul(VK(), a.load(U1)), Dm)));
    const auto Dh = heatDenominator(a.reload(X2), logX1);
    a.step("THSTAR = VK*(TH2 - TH1)/D_h");
    const float THSTAR = a.stored(
        "THSTAR", a.store(a.div(a.mul(VK(), a.sub(a.reload(TH2), a.reload(TH1))), Dh)));
    a.step("HO = -(RHO*CP*USTAR*THSTAR)");
    const float HO = a.stored(
        "HO", a.store(a.negate(a.mul(a.mul(rhoCp(), a.reload(USTAR)), a.reload(THSTAR)))));
    result.HO = HO;
    profile = {RI, OBL, X0, X1, X2, USTAR, THSTAR};
    unstableHour = true;
    return result;
  }
};

// The double pass's terms of the control data, all computed at once, each
// in an arithmetic of its own: a term that arithmetic doubts is kept as a
// not-a-number (doubtfulValue), which every use refuses. True when the
// terms serve the hours: GAMMA and the heights are loaded at the start of
// every hour of the exact computation, where a load may fail whether the
// hour needs the value or not, while an hour of the double pass takes them
// as kept; doubt about one of them leaves every hour to the exact
// computation.
template <typename Bounded>
bool prepareDoublePassTerms(const RunConstants& c, const ControlData& control,
                            BoundedTerms& kept) {
  Bounded bounded;
  Hour<Bounded, false, BoundedTerms> preparing{bounded, c, control, kept};
  preparing.prepareTerms([&]<typename Term>(std::optional<Term>& slot, auto compute) {
    bounded.doubtful = false;
    compute();
    if (bounded.doubtful) slot = doubtfulValue<Term>();
  });
  bool usable = true;
  for (const auto* loaded : {&kept.GAMMA, &kept.Z0, &kept.Z1, &kept.Z2, &kept.Z3})
    usable = usable && !std::isnan((*loaded)->value);
  return usable;
}
