// The hourly computation: the worked unstable hour and the stability edges.
#include "flux/hour.h"

#include "arithmetic/extended.h"
#include "flux/random-hours.h"
#include "flux/worked-hour.h"
#include "io/report.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>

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
    // Every hour loads the heights, a stable one too, where it needs none
    // but Z1, Z2 and Z3.
    {"a signalling not-a-number Z0 in a stable hour",
     [](ControlData& c, HourRecord& r) { c.Z0 = std::bit_cast<float>(0xFF80D70Au); r.V[2] = 301.0f; },
     "M6101", "floating-point error: invalid", 129},
    {"a signalling not-a-number Z2 in a stable hour",
     [](ControlData& c, HourRecord& r) { c.Z2 = std::bit_cast<float>(0x7FA00000u); r.V[2] = 301.0f; },
     "M6101", "floating-point error: invalid", 129},
};

// Each failure as an hour on its own and as the first hour of a run, whose
// double pass prepares every term of the control data first.
TEST(ComputeHour, ArithmeticFailuresEndTheRun) {
  for (const auto& c : kFailureCases) {
    for (const bool run : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (run ? ", in a run" : ", on its own"));
      ControlData control = workedControl();
      HourRecord record = workedRecord();
      c.change(control, record);
      ControlTerms terms;
      try {
        if (run) {
          computeHour(makeRunConstants(), control, terms, record);
        } else {
          computeHour(makeRunConstants(), control, record);
        }
        ADD_FAILURE() << "no report";
      } catch (const RunReport& report) {
        EXPECT_EQ(report.code, c.code);
        EXPECT_EQ(report.where, "MATH");
        EXPECT_EQ(report.message, c.message);
        EXPECT_EQ(report.exitStatus, c.exitStatus);
      }
    }
  }
}

TEST(ExtendedFunctions, ZeroArgumentsNeedNoReport) {
  const Extended zero{0};
  const Extended minusZero = -zero;
  EXPECT_TRUE(extended::powerQuarter(zero) == zero);
  EXPECT_TRUE(extended::squareRoot(minusZero) == zero);
  EXPECT_FALSE(extended::isNegative(extended::squareRoot(minusZero)));
  EXPECT_TRUE(extended::arcTangent(zero) == zero);
}

TEST(ExtendedFunctions, LogOfZeroIsASingularity) {
  try {
    extended::ln(Extended{0});
    ADD_FAILURE() << "no report";
  } catch (const RunReport& report) {
    EXPECT_EQ(reportText(report), "\r\nrun-time error M6202: MATH\r\n- log: SING error\r\n");
  }
}

}  // namespace

namespace {

#if TOWERFLUX_HARDWARE_EXTENDED_AVAILABLE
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
    long double base =
        (i % 2 == 0)
            ? 1.0L + static_cast<long double>(next() % 100000000) * 1e-7L
            : std::ldexp(1.0L + static_cast<long double>(next() % (1u << 30)) / (1u << 30),
                         static_cast<int>(next() % 200) - 100);
    float fast = static_cast<float>(extended::powerQuarter(base));
    float reference = static_cast<float>(exp2l(0.25L * log2l(base)));
    if (fast != reference) ++differences;
  }
  EXPECT_EQ(differences, 0);
}
#endif

}  // namespace

namespace {

// The hour written out plainly, every operation followed by its own test,
// as an independent reference for the program's computation: whatever the
// program keeps from hour to hour or tests more cheaply, the stored results
// and the first report of each hour must be these.
namespace plain {

// The host's own long double where it is the 80-bit format: then a build
// with the software type is held against the hardware here too.
#if TOWERFLUX_HARDWARE_EXTENDED_AVAILABLE
using X = long double;
#else
using X = SoftExtended;
#endif
using extended::isFiniteValue;
using extended::isNaN;
bool isinf(X x) { return extended::isInfinite(x); }
bool signbit(X x) { return extended::isNegative(x); }

X ld(float v) {
  std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
  if ((bits & 0x7F800000u) == 0x7F800000u && (bits & 0x007FFFFFu) != 0 &&
      (bits & 0x00400000u) == 0)
    raiseFloatingPointException(1);
  return extended::widen<X>(v);
}
X op(X r, X a, X b) {
  if (isNaN(r) && !isNaN(a) && !isNaN(b)) raiseFloatingPointException(1);
  if (isinf(r) && isFiniteValue(a) && isFiniteValue(b)) raiseFloatingPointException(4);
  return r;
}
const X zero{0}, one{1}, two{2}, sixteen{16};
X add(X a, X b) { return op(a + b, a, b); }
X sub(X a, X b) { return op(a - b, a, b); }
X mul(X a, X b) { return op(a * b, a, b); }
X div(X a, X b) {
  if (b == zero && isFiniteValue(a) && !(a == zero)) raiseFloatingPointException(3);
  return op(a / b, a, b);
}
bool less(X a, X b) {
  if (isNaN(a) || isNaN(b)) raiseFloatingPointException(1);
  return a < b;
}
bool equal(X a, X b) {
  if (isNaN(a) || isNaN(b)) raiseFloatingPointException(1);
  return a == b;
}
float st(X v) {
  float f = extended::narrow(v);
  if (std::isinf(f) && isFiniteValue(v)) raiseFloatingPointException(4);
  return f;
}
bool zeroLike(X x) { return extended::countsAsZero(x); }
X ln(X x) {
  if (isNaN(x)) raiseMathFailure("log", 1);
  if (isinf(x)) raiseMathFailure("log", signbit(x) ? 1 : 3);
  if (zeroLike(x)) raiseMathFailure("log", 2);
  if (signbit(x)) raiseMathFailure("log", 1);
  return extended::lnOf(x);
}
X root(X x) {
  if (isNaN(x)) raiseMathFailure("sqrt", 1);
  if (isinf(x)) raiseMathFailure("sqrt", signbit(x) ? 1 : 3);
  if (zeroLike(x)) return zero;
  if (signbit(x)) raiseMathFailure("sqrt", 1);
  return extended::rootOf(x);
}
X arc(X x) {
  if (isNaN(x)) raiseMathFailure("atan", 1);
  return x == zero ? x : extended::arcTangentOf(x);
}
X quarter(X x) {
  if (isNaN(x)) raiseMathFailure("** ", 1);
  if (zeroLike(x)) return zero;
  if (signbit(x)) raiseMathFailure("** ", 1);
  return extended::rootOf(extended::rootOf(x));
}

HourResult hour(const RunConstants& c, const ControlData& k, const HourRecord& r) {
  auto slot = [&](int q) { return r.V[k.ICOL[q - 1] - 1]; };
  const float T1 = slot(1), U1 = slot(2), T2 = slot(3), CARRY = slot(4), U2 = slot(5),
              T3 = slot(6), T0 = slot(7);
  const X GAMMA = ld(c.GAMMA), Z0 = ld(k.Z0), Z1 = ld(k.Z1), Z2 = ld(k.Z2), Z3 = ld(k.Z3);
  const float TH1 = st(add(mul(GAMMA, Z1), ld(T1)));
  const float TH2 = st(add(mul(GAMMA, Z2), ld(T2)));
  const float TH3 = st(add(mul(GAMMA, Z3), ld(T3)));
  const float TH0 = st(ld(T0));
  HourResult out;
  out.IDAY = r.IDAY;
  out.IHOUR = r.IHOUR;
  out.CARRY = CARRY;
  out.U2 = U2;
  out.DTHDZ = st(add(div(sub(ld(T3), ld(T0)), Z3), GAMMA));
  out.THB12 = st(div(add(ld(TH1), ld(TH2)), two));
  out.THB03 = st(div(add(ld(TH3), ld(TH0)), two));
  const float TBAR = st(div(add(ld(T1), ld(T2)), two));
  out.HO = 0.0f;
  if (!less(ld(TH2), ld(TH1))) return out;

  const X gradient = div(sub(ld(TH2), ld(TH1)), sub(Z2, Z1));
  const X buoyancy = div(ld(c.G), ld(TBAR));
  X shear = equal(ld(U2), ld(U1)) ? div(ld(U1), Z1) : div(sub(ld(U2), ld(U1)), sub(Z2, Z1));
  const X shearSquared = mul(shear, shear);
  const float RI = st(div(mul(gradient, buoyancy), shearSquared));
  const float OBL = st(div(root(mul(Z1, Z2)), ld(RI)));
  auto x = [&](X z) { return st(quarter(sub(one, div(mul(z, sixteen), ld(OBL))))); };
  const float X0 = x(Z0), X1 = x(Z1), X2 = x(Z2);
  const X vkU1 = mul(ld(c.VK), ld(U1));
  X m = ln(div(Z1, Z0));
  m = sub(m, mul(two, ln(div(add(one, ld(X1)), two))));
  m = add(m, mul(two, arc(ld(X1))));
  m = add(m, mul(two, ln(div(add(one, ld(X0)), two))));
  m = sub(m, mul(two, arc(ld(X0))));
  m = sub(m, ln(div(add(one, mul(ld(X1), ld(X1))), two)));
  m = add(m, ln(div(add(mul(ld(X0), ld(X0)), one), two)));
  const X halfPi = div(ld(c.PI), two);
  m = sub(m, halfPi);
  m = add(m, halfPi);
  const float USTAR = st(div(vkU1, m));
  const X vkDT = mul(ld(c.VK), sub(ld(TH2), ld(TH1)));
  X h = ln(div(Z2, Z1));
  h = sub(h, mul(two, ln(div(add(one, mul(ld(X2), ld(X2))), two))));
  h = add(h, mul(two, ln(div(add(one, mul(ld(X1), ld(X1))), two))));
  const float THSTAR = st(div(vkDT, h));
  out.HO = st(-mul(mul(mul(ld(c.RHO), ld(c.CP)), ld(USTAR)), ld(THSTAR)));
  return out;
}

}  // namespace plain

// The terms of the control data are kept across the hours of a run as the
// driver keeps them; the reference computes every hour afresh.
TEST(ComputeHour, MatchesThePlainReferenceOnRandomHours) {
  const RunConstants constants = makeRunConstants();
  RandomHours random(20240618);
  int unstable = 0, failed = 0;
  for (int run = 0; run < 400; ++run) {
    const ControlData control = random.control();
    ControlTerms terms;
    for (int h = 0; h < 500; ++h) {
      const HourRecord record = random.record(control);
      std::string expected = outcome([&] { return plain::hour(constants, control, record); });
      std::string got = outcome([&] { return computeHour(constants, control, terms, record); });
      ASSERT_EQ(got, expected) << "run " << run << " hour " << h;
      if (expected.rfind("M6", 0) == 0) ++failed;
      else if (expected.substr(expected.rfind(' ') + 1) != "0") ++unstable;
    }
  }
  // The sample must reach both the whole profile method and the reports.
  EXPECT_GT(unstable, 20000);
  EXPECT_GT(failed, 2000);
}

}  // namespace

namespace {

HourRecord stableRecord() {
  HourRecord record = workedRecord();
  record.V[2] = 301.0f;  // warmer aloft
  return record;
}

HourRecord negativeBaseRecord() {
  HourRecord record = workedRecord();
  record.V[0] = -300.0f;  // a negative TBAR gives a positive RI
  record.V[2] = -301.0f;
  return record;
}

// The kept terms of the control data: the exact computation's profile terms
// none before an unstable hour reaches them, and a failing term reported at
// its own step of the hour that first reaches it, after the steps before it.
// The double pass prepares all of its terms before the first hour; a term
// it doubts leaves the hours that need it to the exact computation. An hour
// the double pass gives leaves the extended terms to the first hour that
// needs the exact computation.
TEST(ComputeHour, KeptControlTermsFailWhereTheyAreFirstNeeded) {
  const RunConstants constants = makeRunConstants();
  ControlData control = workedControl();
  control.Z0 = -0.01f;  // ln(Z1/Z0) of a negative ratio
  ControlTerms terms;
  auto report = [&](const HourRecord& record) {
    return outcome([&] { return computeHour(constants, control, terms, record); });
  };
  const auto profileTerms = [](const KeptTerms<Extended>& kept) {
    return std::array<bool, 3>{kept.rootZ1Z2.has_value(), kept.logZ1Z0.has_value(),
                               kept.logZ2Z1.has_value()};
  };
  using Reached = std::array<bool, 3>;
  EXPECT_EQ(std::bit_cast<std::uint32_t>(computeHour(constants, control, terms, stableRecord()).HO),
            0u);
  EXPECT_TRUE(terms.boundedPrepared);
  EXPECT_TRUE(std::isnan(terms.bounded.logZ1Z0->value));
  EXPECT_FALSE(terms.exact.GAMMA);  // the double pass gave the stable hour
  EXPECT_EQ(profileTerms(terms.exact), (Reached{false, false, false}));
  EXPECT_EQ(report(negativeBaseRecord()), "M6201 ** : DOMAIN error");
  EXPECT_EQ(profileTerms(terms.exact), (Reached{true, false, false}));
  EXPECT_EQ(report(workedRecord()), "M6201 log: DOMAIN error");
  EXPECT_EQ(report(workedRecord()), "M6201 log: DOMAIN error");

  control = workedControl();
  terms = ControlTerms{};
  const std::string fresh = outcome([&] { return computeHour(constants, control, workedRecord()); });
  EXPECT_EQ(report(workedRecord()), fresh);
  EXPECT_TRUE(terms.boundedPrepared);
  EXPECT_FALSE(terms.exact.GAMMA);
  EXPECT_EQ(profileTerms(terms.exact), (Reached{false, false, false}));
  EXPECT_EQ(report(workedRecord()), fresh);
  // An hour that fails after the terms keeps the extended ones it made.
  EXPECT_EQ(report(negativeBaseRecord()), "M6201 ** : DOMAIN error");
  EXPECT_EQ(profileTerms(terms.exact), (Reached{true, false, false}));
  EXPECT_EQ(report(workedRecord()), fresh);
}

}  // namespace

namespace {

// The processor's failure flags may be left set by work before the hour;
// they say nothing about the hour itself.
TEST(ComputeHour, FailureFlagsLeftFromEarlierWorkChangeNothing) {
  const RunConstants constants = makeRunConstants();
  const ControlData control = workedControl();
  const std::string clean =
      outcome([&] { return plain::hour(constants, control, workedRecord()); });
  for (int flag : {FE_INVALID, FE_DIVBYZERO, FE_OVERFLOW}) {
    ControlTerms terms;
    std::feraiseexcept(flag);
    EXPECT_EQ(outcome([&] { return computeHour(constants, control, terms, workedRecord()); }),
              clean);
    std::feraiseexcept(flag);
    EXPECT_EQ(outcome([&] { return computeHour(constants, control, terms, workedRecord()); }),
              clean);
  }
}

}  // namespace
