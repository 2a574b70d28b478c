// The hourly computation: the worked unstable hour and the stability edges.
#include "flux/hour.h"

#include "flux/extended.h"
#include "flux/worked-hour.h"
#include "recio/report.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

TEST(RunConstants, HaveTheirBitPatterns) {
  RunConstants c = makeRunConstants();
  EXPECT_EQ(std::bit_cast<std::uint32_t>(c.PI), 0x40490FDBu);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(c.VK), 0x3ECCCCCDu);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(c.CP), 0x447F0000u);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(c.G), 0x411CCCCDu);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(c.RHO), 0x3F981062u);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(c.GAMMA), 0x3C20902Eu);
}

TEST(ComputeHour, WorkedUnstableHour) {
  UnstableHour u;
  HourResult r = computeHour(makeRunConstants(), workedControl(), workedRecord(), &u);
  EXPECT_EQ(r.IDAY, 182);
  EXPECT_EQ(r.IHOUR, 14);
  EXPECT_EQ(r.CARRY, 123.0f);
  EXPECT_EQ(r.U2, 4.0f);
  EXPECT_NEAR(r.THB12, 299.5588, 5e-5);
  EXPECT_NEAR(r.THB03, 299.8480, 5e-5);
  EXPECT_NEAR(r.DTHDZ, -0.1152, 5e-5);
  EXPECT_NEAR(u.RI, -0.24125, 5e-6);
  EXPECT_NEAR(u.OBL, -18.5376, 5e-5);
  EXPECT_NEAR(u.X0, 1.00215, 5e-6);
  EXPECT_NEAR(u.X1, 1.28496, 5e-6);
  EXPECT_NEAR(u.X2, 1.76165, 5e-6);
  EXPECT_NEAR(u.USTAR, 0.23998, 5e-6);
  EXPECT_NEAR(u.THSTAR, -0.50102, 5e-6);
  EXPECT_NEAR(r.HO, 145.698, 5e-4);
}

struct StabilityCase {
  const char* name;
  float T1, T2;
  bool unstable;
};

// With Z2 - Z1 = 8 m the dry-adiabatic lapse adds 0.0784 K to TH2 - TH1.
constexpr StabilityCase kStabilityCases[] = {
    {"equal potential temperatures", 300.0f, 300.0f - 0.0784f, false},
    {"0.1 K colder aloft is unstable", 300.0f, 299.9f, true},
    {"0.05 K colder aloft is still stable", 300.0f, 299.95f, false},
    {"warmer aloft", 300.0f, 301.0f, false},
};

TEST(ComputeHour, StabilityTest) {
  for (const auto& c : kStabilityCases) {
    SCOPED_TRACE(c.name);
    HourRecord record = workedRecord();
    record.V[0] = c.T1;
    record.V[2] = c.T2;
    HourResult r = computeHour(makeRunConstants(), workedControl(), record);
    if (c.unstable) {
      EXPECT_GT(r.HO, 0.0f);
    } else {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(r.HO), 0u);
    }
  }
}

TEST(ComputeHour, EqualWindsUseTheLowerShear) {
  HourRecord record = workedRecord();
  record.V[4] = 3.0f;  // U2 = U1
  UnstableHour u;
  computeHour(makeRunConstants(), workedControl(), record, &u);
  // Shear U1/Z1 = 1.5 s^-1: RI = (-0.9216 K/8 m)(9.8/299.5)/2.25.
  EXPECT_NEAR(u.RI, (-0.921569 / 8.0) * (9.8 / 299.5) / 2.25, 1e-6);
}

TEST(ComputeHour, PermutedSlotsAndCarry) {
  ControlData control = workedControl();
  control.ICOL = {3, 4, 1, 7, 2, 6, 5};
  HourRecord record = workedRecord();
  // Place the worked values where the permuted slots look for them.
  const auto& v = workedRecord().V;
  for (int k = 0; k < 7; ++k) record.V[control.ICOL[k] - 1] = v[k];
  HourResult r = computeHour(makeRunConstants(), control, record);
  EXPECT_EQ(r.CARRY, 123.0f);
  EXPECT_EQ(r.U2, 4.0f);
  EXPECT_NEAR(r.HO, 145.698, 5e-4);
}

}  // namespace

namespace {

// Each row changes the worked unstable hour so that one step of the
// computation fails; the run must end there with the given report.
struct FailureCase {
  const char* name;
  void (*change)(ControlData&, HourRecord&);
  const char* code;
  const char* message;
  int exitStatus;
};

const FailureCase kFailureCases[] = {
    {"Z3 = 0 divides by zero",
     [](ControlData& c, HourRecord&) { c.Z3 = 0.0f; },
     "M6103", "floating-point error: divide by 0", 131},
    {"Z3 = 0 with T3 = T0 is 0/0",
     [](ControlData& c, HourRecord& r) { c.Z3 = 0.0f; r.V[5] = r.V[6]; },
     "M6101", "floating-point error: invalid", 129},
    {"Z2 = Z1 in an unstable hour",
     [](ControlData& c, HourRecord& r) { c.Z2 = c.Z1; r.V[2] = 299.0f; },
     "M6103", "floating-point error: divide by 0", 131},
    {"TBAR = 0 in an unstable hour",
     [](ControlData&, HourRecord& r) { r.V[0] = 1.0f; r.V[2] = -1.0f; },
     "M6103", "floating-point error: divide by 0", 131},
    {"U2 = U1 = 0",
     [](ControlData&, HourRecord& r) { r.V[1] = 0.0f; r.V[4] = 0.0f; },
     "M6103", "floating-point error: divide by 0", 131},
    {"Z1 = 0 with U2 = U1",
     [](ControlData& c, HourRecord& r) { c.Z1 = 0.0f; r.V[4] = r.V[1]; },
     "M6103", "floating-point error: divide by 0", 131},
    {"Z1 Z2 negative",
     [](ControlData& c, HourRecord&) { c.Z1 = -2.0f; },
     "M6201", "sqrt: DOMAIN error", 1},
    {"negative TBAR makes a negative power base",
     [](ControlData&, HourRecord& r) { r.V[0] = -300.0f; r.V[2] = -301.0f; },
     "M6201", "** : DOMAIN error", 1},
    {"Z0 = 0 divides by zero",
     [](ControlData& c, HourRecord&) { c.Z0 = 0.0f; },
     "M6103", "floating-point error: divide by 0", 131},
    {"Z0 slightly below 0 takes the log of a negative number",
     [](ControlData& c, HourRecord&) { c.Z0 = -0.01f; },
     "M6201", "log: DOMAIN error", 1},
    {"a result too large for a 32-bit real",
     [](ControlData& c, HourRecord& r) { c.Z3 = 1.0f; r.V[5] = 3.0e38f; r.V[6] = -3.0e38f; },
     "M6104", "floating-point error: overflow", 132},
};

TEST(ComputeHour, ArithmeticFailuresEndTheRun) {
  for (const auto& c : kFailureCases) {
    SCOPED_TRACE(c.name);
    ControlData control = workedControl();
    HourRecord record = workedRecord();
    c.change(control, record);
    try {
      computeHour(makeRunConstants(), control, record);
      ADD_FAILURE() << "no report";
    } catch (const RunReport& report) {
      EXPECT_EQ(report.code, c.code);
      EXPECT_EQ(report.where, "MATH");
      EXPECT_EQ(report.message, c.message);
      EXPECT_EQ(report.exitStatus, c.exitStatus);
    }
  }
}

TEST(ExtendedFunctions, ZeroArgumentsNeedNoReport) {
  EXPECT_EQ(extended::powerQuarter(0.0L), 0.0L);
  EXPECT_EQ(extended::squareRoot(-0.0L), 0.0L);
  EXPECT_FALSE(std::signbit(extended::squareRoot(-0.0L)));
  EXPECT_EQ(extended::arcTangent(0.0L), 0.0L);
}

TEST(ExtendedFunctions, LogOfZeroIsASingularity) {
  try {
    extended::ln(0.0L);
    ADD_FAILURE() << "no report";
  } catch (const RunReport& report) {
    EXPECT_EQ(reportText(report), "\r\nrun-time error M6202: MATH\r\n- log: SING error\r\n");
  }
}

}  // namespace

namespace {

// The power is taken as two square roots; the stored 32-bit results must be
// those of the form 2 ** (0.25 * log2(base)).
TEST(ExtendedFunctions, QuarterPowerMatchesTheLogarithmicForm) {
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  int differences = 0;
  for (int i = 0; i < 2000000; ++i) {
    // Bases of the stability variables lie near 1; cover a wide range too.
    Extended base = (i % 2 == 0)
                        ? 1.0L + static_cast<Extended>(next() % 100000000) * 1e-7L
                        : std::ldexp(1.0L + static_cast<Extended>(next() % (1u << 30)) / (1u << 30),
                                     static_cast<int>(next() % 200) - 100);
    float fast = static_cast<float>(extended::powerQuarter(base));
    float reference = static_cast<float>(exp2l(0.25L * log2l(base)));
    if (fast != reference) ++differences;
  }
  EXPECT_EQ(differences, 0);
}

}  // namespace
