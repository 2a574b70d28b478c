// The named re-run of an hour against the program's computation: the same
// result to the bit, the same report, and the assignment that raised it.
#include "check/hour-steps.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

#include "flux/hour.h"

namespace {

// Checks that traceHour, the re-run that names its steps, cannot drift from computeHour. Each row
// of a table of hours goes through both: computeHour runs first and must give the outcome the row
// states, then traceHour must agree with it, either bit for bit in the result or in the report's
// code and the failing assignment. A second test stops an hour on purpose and looks at the list of
// quantities gathered up to that point.
struct HourCase {
  std::string name;
  float Z0, Z1, Z2, Z3;
  std::array<float, 7> V;  // T1 U1 T2 CARRY U2 T3 T0
  std::string code;        // empty when the hour computes
  // Text of the assignment that raises the report, matched exactly against the trace.
  std::string step;
};

// Rows that fail pin the code as well as the step. With Z3 = 0, T3 - T0 = -2.5 gives a division by
// zero, M6103, but T3 = T0 gives 0/0, M6101. In the overflow row the quotient is about 6e68, far
// above the largest float of about 3.4e38.
const HourCase kHours[] = {
    {"the worked unstable hour", 0.01f, 2, 10, 20, {300, 3, 299, 123, 4, 298.5f, 301}, "", ""},
    {"a stable hour", 0.01f, 2, 10, 20, {288, 1, 288.5f, 0.5f, 1.25f, 288, 287.5f}, "", ""},
    {"equal winds in an unstable hour", 0.01f, 2, 10, 20, {300, 3, 299, 0, 3, 298.5f, 301}, "",
     ""},
    {"a caution hour", 0.01f, 2, 10, 20, {299.96f, 5.5f, 297.36f, 1, 7.9f, 295.86f, 300.36f},
     "", ""},
    {"Z3 zero", 0.01f, 2, 10, 0, {300, 3, 299, 0, 4, 298.5f, 301}, "M6103",
     "DTHDZ = (T3 - T0)/Z3 + GAMMA"},
    {"Z3 zero and T3 equal to T0", 0.01f, 2, 10, 0, {300, 3, 299, 0, 4, 301, 301}, "M6101",
     "DTHDZ = (T3 - T0)/Z3 + GAMMA"},
    {"both winds zero", 0.01f, 2, 10, 20, {300, 0, 299, 0, 0, 298.5f, 301}, "M6103",
     "RI = gradient*(G/TBAR)/(U1/Z1)^2 (U2 equals U1)"},
    {"Z2 equal to Z1", 0.01f, 2, 2, 20, {300, 3, 299.9f, 0, 4, 298.5f, 301}, "M6103",
     "RI: the gradient (TH2 - TH1)/(Z2 - Z1)"},
    {"a negative Z0", -0.01f, 2, 10, 20, {300, 3, 299, 0, 4, 298.5f, 301}, "M6201",
     "USTAR: ln(Z1/Z0)"},
    {"Z0 zero", 0, 2, 10, 20, {300, 3, 299, 0, 4, 298.5f, 301}, "M6103", "USTAR: ln(Z1/Z0)"},
    {"a negative product of the heights", 0.01f, -2, 10, 20, {300, 3, 299, 0, 4, 298.5f, 301},
     "M6201", "OBL: sqrt(Z1*Z2)"},
    {"a negative mean temperature", 0.01f, 2, 10, 20, {-300, 3, -301, 0, 4, 298.5f, 301},
     "M6201", "X1 = (1 - 16*Z1/OBL)^0.25"},
    {"an overflow when DTHDZ is stored", 0.01f, 2, 10, 1e-30f,
     {300, 3, 299, 0, 4, 3e38f, -3e38f}, "M6104", "DTHDZ = (T3 - T0)/Z3 + GAMMA"},
};

// Compares the result as bit patterns, since == on floats would take 0 and -0 for equal and would
// call two identical NaNs different.
std::array<std::uint32_t, 8> bitsOf(const HourResult& r) {
  return {std::bit_cast<std::uint32_t>(r.IDAY),  std::bit_cast<std::uint32_t>(r.IHOUR),
          std::bit_cast<std::uint32_t>(r.CARRY), std::bit_cast<std::uint32_t>(r.U2),
          std::bit_cast<std::uint32_t>(r.THB12), std::bit_cast<std::uint32_t>(r.THB03),
          std::bit_cast<std::uint32_t>(r.DTHDZ), std::bit_cast<std::uint32_t>(r.HO)};
}

TEST(HourSteps, AgreeWithTheHourlyComputation) {
  const RunConstants constants = makeRunConstants();
  for (const auto& c : kHours) {
    SCOPED_TRACE(c.name);
    ControlData control;
    control.Z0 = c.Z0;
    control.Z1 = c.Z1;
    control.Z2 = c.Z2;
    control.Z3 = c.Z3;
    // Slots out of order, so that the re-run must pick the values as the
    // program does.
    control.ICOL = {7, 6, 5, 4, 3, 2, 1};
    HourRecord record;
    record.IDAY = 182;
    record.IHOUR = 14;
    // ICOL holds 7 - k for slot k, so the value of slot k must sit at index 6 - k. T1 (k = 0, slot
    // 7) goes to V[6] and T0 (k = 6, slot 1) to V[0].
    for (std::size_t k = 0; k < 7; ++k) record.V[6 - k] = c.V[k];

    std::string code;
    HourResult expected;
    try {
      expected = computeHour(constants, control, record);
    } catch (const RunReport& report) {
      code = report.code;
    }
    // A stale row ends the test here, so that a mismatch in the table is not mistaken for a fault
    // of the trace.
    ASSERT_EQ(code, c.code) << "the table no longer matches the hourly computation";

    // A report inside the re-run comes back in the trace instead of as an exception, so no try is
    // needed.
    HourTrace trace = traceHour(constants, control, record);
    EXPECT_EQ(trace.failed, !c.code.empty());
    if (trace.failed) {
      EXPECT_EQ(trace.report.code, c.code);
      EXPECT_EQ(trace.step, c.step);
    } else {
      EXPECT_EQ(bitsOf(trace.result), bitsOf(expected));
      EXPECT_TRUE(trace.step.empty());
    }
  }
}

TEST(HourSteps, ReachedQuantitiesStopBeforeTheFailure) {
  ControlData control;
  // A negative Z0 first does harm in ln(Z1/Z0) of USTAR, so all the steps before it still
  // complete.
  control.Z0 = -0.01f;
  control.Z1 = 2;
  control.Z2 = 10;
  control.Z3 = 20;
  control.ICOL = {1, 2, 3, 4, 5, 6, 7};
  HourRecord record;
  record.V = {300, 3, 299, 123, 4, 298.5f, 301};
  HourTrace trace = traceHour(makeRunConstants(), control, record);
  ASSERT_TRUE(trace.failed);
  std::string names;
  for (const auto& [name, value] : trace.reached) names += std::string(name) + " ";
  EXPECT_EQ(names,
            "T1 U1 T2 CARRY U2 T3 T0 TH1 TH2 TH3 TH0 DTHDZ THB12 THB03 TBAR RI OBL X0 X1 X2 ");
  // Index 16 counts from 0: seven inputs, four TH values, DTHDZ, THB12, THB03, TBAR and RI stand
  // before OBL.
  EXPECT_NEAR(trace.reached[16].second, -18.5376, 1e-4) << "OBL of the worked hour";
}

}  // namespace
