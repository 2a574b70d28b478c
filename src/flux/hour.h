// The hourly computation: potential temperatures, layer values, the
// stability test and, in an unstable hour, the heat flux by the profile
// method.
#pragma once

#include <optional>

#include "flux/bounded-arithmetic.h"
#include "flux/extended.h"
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

// The terms of an unstable hour that depend on the control data alone:
// sqrt(Z1·Z2), ln(Z1/Z0) and ln(Z2/Z1). Each is computed at its own step of
// the first unstable hour that reaches it, failing there as it would in any
// hour, and kept from then on: every later hour would compute the same
// extended value. A stable hour computes none of them. One set of terms
// belongs to one set of control data.
//   Each pass keeps its own: the extended terms come from the exact
// computation, the bounded ones (a double and its bound on the distance from
// the extended term) from the double pass, and only from an hour that pass
// gave on its own.
struct ControlTerms {
  std::optional<Extended> rootZ1Z2;
  std::optional<Extended> logZ1Z0;
  std::optional<Extended> logZ2Z1;
  std::optional<BoundedDouble> boundedRootZ1Z2;
  std::optional<BoundedDouble> boundedLogZ1Z0;
  std::optional<BoundedDouble> boundedLogZ2Z1;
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
