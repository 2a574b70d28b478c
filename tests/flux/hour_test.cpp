// The hourly computation: the worked unstable hour and the stability edges.
#include "flux/hour.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

namespace {

ControlData workedControl() {
  ControlData control;
  control.Z0 = 0.01f;
  control.Z1 = 2.0f;
  control.Z2 = 10.0f;
  control.Z3 = 20.0f;
  control.ICOL = {1, 2, 3, 4, 5, 6, 7};
  return control;
}

HourRecord workedRecord() {
  HourRecord record;
  record.IDAY = 182;
  record.IHOUR = 14;
  record.V = {300.0f, 3.0f, 299.0f, 123.0f, 4.0f, 298.5f, 301.0f};
  return record;
}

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
