// The hourly computation: potential temperatures, layer values, the
// stability test and, in an unstable hour, the heat flux by the profile
// method.
#pragma once

#include <optional>

#include "arithmetic/extended.h"
#include "flux/bounded-arithmetic.h"
#include "flux/records.h"

// The six fixed constants, each the 32-bit real nearest its decimal value.
RunConstants makeRunConstants();

// The quantities of one unstable hour, kept for tests and for tools that
// show how an hour was reached.
struct UnstableHour {
  float RI{0.0f};
  float OBL{0.0f};
  float X0{0.0f};
  float X1{0.0f};
  float X2{0.0f};
  float USTAR{0.0f};
  float THSTAR{0.0f};
};

// The terms of the hour that depend on the run constants and the control
// data alone: their loads, the products GAMMA·Z and 16·Z, Z2 - Z1, RHO·CP,
// PI/2, sqrt(Z1·Z2), ln(Z1/Z0) and ln(Z2/Z1). Every hour would compute
// the same values, so a run computes each once and keeps it.
template <typename X>
struct KeptTerms {
  std::optional<X> GAMMA, Z0, Z1, Z2, Z3, G, VK;
  std::optional<X> gammaZ1, gammaZ2, gammaZ3, heightStep;
  std::optional<X> sixteenZ0, sixteenZ1, sixteenZ2, rhoCp, halfPi;
  std::optional<X> rootZ1Z2, logZ1Z0, logZ2Z1;
};

// The same terms in the double pass, each of the kind of value its
// computation gives there (bounded-arithmetic.h): the loads are 32-bit
// values, the products of two of them exact, the difference of two heights
// a pair, PI/2 and sqrt(Z1·Z2) rounded once, the logarithms carry their
// bounds.
struct BoundedTerms {
  std::optional<SingleValue> GAMMA, Z0, Z1, Z2, Z3, G, VK;
  std::optional<ExactValue> gammaZ1, gammaZ2, gammaZ3, sixteenZ0, sixteenZ1, sixteenZ2, rhoCp;
  std::optional<PairValue> heightStep;
  std::optional<RoundedValue> halfPi, rootZ1Z2;
  std::optional<AbsoluteValue> logZ1Z0, logZ2Z1;
};

// The kept terms of one set of control data, one set for each pass.
//   The exact computation computes each of its terms at its own step of the
// first hour that reaches it, failing there as it would in any hour; a
// stable hour reaches none of the profile's terms.
//   The double pass computes all of its terms (a double and its bound on the
// distance from the extended term) before its first hour. A term it is in
// doubt about is kept as a not-a-number with a not-a-number bound, which
// every operation of the pass refuses: an hour that needs it goes to the
// exact computation (only control data that make such hours fail there
// bring this about). Doubt about GAMMA or a height, which every hour loads,
// leaves every hour to the exact computation.
struct ControlTerms {
  KeptTerms<Extended> exact;
  BoundedTerms bounded;
  bool boundedPrepared{false};
  bool boundedUsable{false};
};

// Fills the hour's result from its tower record. The slots of the control
// data must lie between 1 and 7. An arithmetic failure ends the run with its
// report; unstable, when given, receives the profile quantities of an
// unstable hour and is left alone in any other.
HourResult computeHour(const RunConstants& constants, const ControlData& control,
                       ControlTerms& terms, const HourRecord& record,
                       UnstableHour* unstable = nullptr);

// The same for an hour on its own, with terms of its own.
HourResult computeHour(const RunConstants& constants, const ControlData& control,
                       const HourRecord& record, UnstableHour* unstable = nullptr);

// An hour whose heat flux is above 400 W/m2 gets a caution line.
inline bool needsCaution(const HourResult& result) { return result.HO > 400.0f; }
