// The double pass with its bound against the exact computation in extended
// precision: every hour it gives on its own must carry the exact pass's
// stored bits, and the hours it cannot vouch for must be left to the exact
// pass. Hours built to sit on or next to a rounding boundary of a 32-bit
// value show that the bound is needed: a bound that leaves out an error
// term gives wrong hours there.
#include "flux/bounded-arithmetic.h"

#include "flux/hour-bits.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "flux/hour-computation.h"
#include "flux/random-hours.h"
#include "flux/worked-hour.h"

namespace {

// The bounds the tests hold up against the full one: no bound at all, and
// the full bound without its double rounding term.
constexpr ErrorTerms kNoBound{0, 0, 0, 0, 0, 1.0};
constexpr ErrorTerms kWithoutDoubleRounding{0,       kFullErrorTerms.extendedRounding,
                                            kFullErrorTerms.functionRelative,
                                            kFullErrorTerms.functionAbsolute,
                                            kFullErrorTerms.extendedFunction,
                                            kFullErrorTerms.inflation};

constexpr ErrorTerms kWithoutFunctionError{kFullErrorTerms.doubleRounding,
                                           kFullErrorTerms.extendedRounding,
                                           0,
                                           0,
                                           kFullErrorTerms.extendedFunction,
                                           kFullErrorTerms.inflation};

// A host library off by some 2^-42 of its result, one way or the other
// as the argument's last bit says: inside the 2^-40 the bound assumes for a
// library that states no bound of its own (as MinGW-w64's), and far worse
// than glibc. Errors of both signs keep the terms of a sum from being off
// in proportion, so a cancelling sum shows them.
constexpr ErrorTerms kUnstatedLibrary{kFullErrorTerms.doubleRounding,
                                      kFullErrorTerms.extendedRounding,
                                      0x1p-40,
                                      kFullErrorTerms.functionAbsolute,
                                      kFullErrorTerms.extendedFunction,
                                      kFullErrorTerms.inflation};
struct SkewedFunctions {
  static double skewed(double x, double r) {
    return r * ((std::bit_cast<std::uint64_t>(x) & 1) ? 1.0 + 0x1p-42 : 1.0 - 0x1p-42);
  }
  static double ln(double x) { return skewed(x, std::log(x)); }
  static double arcTangent(double x) { return skewed(x, std::atan(x)); }
};


struct ExactHour {
  std::string text;
  bool unstable{false};
  bool reported{false};
};

// The definition: every stored value and the profile, or the report.
ExactHour exactHour(const RunConstants& c, const ControlData& control, const HourRecord& record) {
  ReportingArithmetic<Extended> arithmetic;
  KeptTerms<Extended> kept;
  Hour<ReportingArithmetic<Extended>> hour{arithmetic, c, control, kept};
  UnstableHour profile;
  try {
    const HourResult r = hour.compute(record, profile);
    return {storedBits(r, hour.unstableHour ? &profile : nullptr), hour.unstableHour, false};
  } catch (const RunReport& report) {
    return {report.code + " " + report.message, false, true};
  }
}

// The double pass alone, its terms of the control data prepared as a run
// prepares them before its first hour: what it gives, or nothing when it
// is in doubt.
template <ErrorTerms kTerms, typename Host = HostFunctions>
std::optional<std::string> fastHour(const RunConstants& c, const ControlData& control,
                                    ControlTerms& kept, const HourRecord& record) {
  if (!kept.boundedPrepared) {
    kept.boundedUsable =
        prepareDoublePassTerms<BoundedArithmetic<kTerms, Host>>(c, control, kept.bounded);
    kept.boundedPrepared = true;
  }
  if (!kept.boundedUsable) return std::nullopt;
  BoundedArithmetic<kTerms, Host> arithmetic;
  Hour<BoundedArithmetic<kTerms, Host>, true, BoundedTerms> hour{arithmetic, c, control,
                                                                 kept.bounded};
  UnstableHour profile;
  const HourResult r = hour.compute(record, profile);
  if (arithmetic.doubtful) return std::nullopt;
  return storedBits(r, hour.unstableHour ? &profile : nullptr);
}

struct Tally {
  std::uint64_t hours{0}, unstable{0}, reports{0}, doubtful{0}, wrong{0};
  void print(const char* kind) const {
    std::printf("%-34s %9llu hours, %9llu unstable, %7llu reports, %8llu sent to the exact pass,"
                " %llu wrong\n",
                kind, static_cast<unsigned long long>(hours),
                static_cast<unsigned long long>(unstable), static_cast<unsigned long long>(reports),
                static_cast<unsigned long long>(doubtful), static_cast<unsigned long long>(wrong));
  }
};

// One hour through both passes. An hour the double pass gives must be the
// exact pass's, bit for bit, and one the exact pass would end with a report.
template <ErrorTerms kTerms, typename Host = HostFunctions>
void compare(Tally& tally, const RunConstants& c, const ControlData& control, ControlTerms& kept,
             const HourRecord& record, bool stopAtWrong) {
  const ExactHour exact = exactHour(c, control, record);
  const std::optional<std::string> fast = fastHour<kTerms, Host>(c, control, kept, record);
  ++tally.hours;
  tally.reports += exact.reported;
  tally.unstable += exact.unstable;
  if (!fast) {
    ++tally.doubtful;
  } else if (*fast != exact.text) {
    ++tally.wrong;
    if (stopAtWrong) {
      ADD_FAILURE() << "the double pass gave\n  " << *fast << "\nthe exact pass\n  " << exact.text
                    << "\nZ0..Z3 " << control.Z0 << " " << control.Z1 << " " << control.Z2
                    << " " << control.Z3;
    }
  }
}

// The distance of each value the exact pass stores from the nearest point
// halfway between two floats, relative to the value; the hour's nearest.
struct TieDistanceArithmetic : ReportingArithmetic<Extended> {
  double nearest{1.0};
  float store(Extended x) {
    const float f = ReportingArithmetic<Extended>::store(x);
    const float magnitude = std::fabs(f);
    if (!(magnitude >= std::numeric_limits<float>::min()) ||
        magnitude >= std::numeric_limits<float>::max())
      return f;
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(magnitude);
    const Extended value = x < Extended{0} ? -x : x;
    const Extended two{2};
    const Extended low = (extended::widen<Extended>(magnitude) +
                          extended::widen<Extended>(std::bit_cast<float>(bits - 1))) / two;
    const Extended high = (extended::widen<Extended>(magnitude) +
                           extended::widen<Extended>(std::bit_cast<float>(bits + 1))) / two;
    const double below = extended::narrowToDouble(value - low);
    const double above = extended::narrowToDouble(high - value);
    const double distance = std::fmin(below, above) / extended::narrowToDouble(value);
    nearest = std::fmin(nearest, distance);
    return f;
  }
};

double nearestTie(const RunConstants& c, const ControlData& control, const HourRecord& record) {
  TieDistanceArithmetic arithmetic;
  KeptTerms<Extended> kept;
  Hour<TieDistanceArithmetic> hour{arithmetic, c, control, kept};
  UnstableHour profile;
  try {
    hour.compute(record, profile);
  } catch (const RunReport&) {
    return 1.0;
  }
  return arithmetic.nearest;
}

// Single operations of the double pass, each row a situation it must leave
// to the exact pass or one it must decide itself.
struct OperationCase {
  const char* name;
  float (*operation)(BoundedArithmetic<>&);
  bool doubtful;
  float stored;  // what a row that ends in a store gives, when decided
};

constexpr double kMidpointAboveOne = 1.0 + 0x1p-24;
using B = BoundedDouble;

const OperationCase kOperationCases[] = {
    {"a divisor whose bound reaches zero",
     [](BoundedArithmetic<>& a) { return a.store(a.div(B{1.0, 0.0}, B{1e-20, 100.0})); }, true},
    {"a divisor of zero",
     [](BoundedArithmetic<>& a) { return a.store(a.div(B{1.0, 0.0}, B{0.0, 0.0})); }, true},
    {"a 32-bit value divided by zero",
     [](BoundedArithmetic<>& a) { return a.store(a.div(a.load(1.0f), a.load(0.0f))); }, true},
    {"a pair divided by zero",
     [](BoundedArithmetic<>& a) {
       return a.store(a.div(a.sub(a.load(3.0f), a.load(1.0f)), a.sub(a.load(2.0f), a.load(2.0f))));
     },
     true},
    {"a logarithm whose argument may be zero",
     [](BoundedArithmetic<>& a) { return a.store(a.ln(B{1e-10, 10.0})); }, true},
    {"a logarithm of a negative number",
     [](BoundedArithmetic<>& a) { return a.store(a.ln(B{-1.0, 0.0})); }, true},
    {"a square root of a negative number",
     [](BoundedArithmetic<>& a) { return a.store(a.squareRoot(B{-4.0, 0.0})); }, true},
    {"a square root of a negative 32-bit value",
     [](BoundedArithmetic<>& a) { return a.store(a.squareRoot(a.load(-4.0f))); }, true},
    {"a fourth root of zero, left to the exact pass",
     [](BoundedArithmetic<>& a) { return a.store(a.powerQuarter(B{0.0, 0.0})); }, true},
    {"a not-a-number loaded",
     [](BoundedArithmetic<>& a) { return a.store(a.load(std::numeric_limits<float>::quiet_NaN())); },
     true},
    {"an infinity loaded",
     [](BoundedArithmetic<>& a) { return a.store(a.load(std::numeric_limits<float>::infinity())); },
     true},
    {"an exact value beyond the 32-bit range",
     [](BoundedArithmetic<>& a) { return a.store(B{1e39, 0.0}); }, true},
    {"a product of two 32-bit values beyond the 32-bit range",
     [](BoundedArithmetic<>& a) { return a.store(a.mul(a.load(1e20f), a.load(1e20f))); }, true},
    {"a value whose bound reaches the overflow threshold",
     [](BoundedArithmetic<>& a) { return a.store(B{0x1.ffffffp127 - 0x1p90, 0x1p-36}); }, true},
    {"a zero whose sign the bound leaves open",
     [](BoundedArithmetic<>& a) { return a.store(AbsoluteValue{0.0, 1e-60}); }, true},
    {"a bound that reaches a midpoint",
     [](BoundedArithmetic<>& a) { return a.store(B{kMidpointAboveOne + 0x1p-60, 0x1p-59}); }, true},
    {"a pair on a midpoint whose error decides the rounding",
     [](BoundedArithmetic<>& a) {
       // 2^30 + (64 + 2^-17)(1 - 2^-23) = 2^30 + 64 - 2^-40: the double is
       // the midpoint between 2^30 and 2^30 + 128.
       return a.store(a.add(a.load(0x1p30f), a.mul(a.load(64.0f + 0x1p-17f), a.load(1.0f - 0x1p-23f))));
     },
     true},
    {"a product beyond the double range",
     [](BoundedArithmetic<>& a) { return a.store(a.mul(B{1e300, 0.0}, B{1e300, 0.0})); }, true},
    {"an exact zero times a number whose sign is unknown",
     [](BoundedArithmetic<>& a) { return a.store(a.mul(B{0.0, 0.0}, B{-1e-20, 100.0})); }, true},
    {"a comparison the bound cannot decide",
     [](BoundedArithmetic<>& a) { return a.less(B{1.0, 1e-10}, B{1.0 + 1e-11, 0.0}) ? 1.0f : 0.0f; },
     true},
    {"a comparison of a not-a-number",
     [](BoundedArithmetic<>& a) {
       return a.equal(B{std::numeric_limits<double>::quiet_NaN(), 0.0}, B{1.0, 0.0}) ? 1.0f : 0.0f;
     },
     true},
    {"a logarithm of exactly 1 carries the library's own error: stored, its sign is open",
     [](BoundedArithmetic<>& a) { return a.store(a.mul(a.load(-2.0f), a.ln(a.load(1.0f)))); },
     true},
    {"a sum that cancels to zero with a bound, multiplied",
     [](BoundedArithmetic<>& a) {
       return a.store(a.mul(a.sub(B{1.0, 0x1p-50}, a.load(1.0f)), a.load(2.0f)));
     },
     true},
    {"just below a power of two, reaching past half the smaller gap",
     [](BoundedArithmetic<>& a) { return a.store(B{1.0 - 0x1p-26, 0x1p-25}); }, true},
    {"an exact midpoint rounds to even",
     [](BoundedArithmetic<>& a) { return a.store(B{kMidpointAboveOne, 0.0}); }, false, 1.0f},
    {"a value clear of both midpoints",
     [](BoundedArithmetic<>& a) { return a.store(B{1.0 + 0x1p-30, 0x1p-50}); }, false, 1.0f},
    {"the mean of two floats halfway between two others",
     [](BoundedArithmetic<>& a) {
       return a.store(a.div(a.add(a.load(1.0f), a.load(1.0f + 0x1p-23f)), a.constant(2)));
     },
     false, 1.0f},
    {"a pair that cancels keeps the zero's sign when halved",
     [](BoundedArithmetic<>& a) {
       return a.store(a.div(a.sub(a.load(-0.0f), a.load(0.0f)), a.constant(2)));
     },
     false, -0.0f},
    {"a pair the double rounds, clear of a midpoint",
     [](BoundedArithmetic<>& a) { return a.store(a.add(a.load(0x1p30f), a.load(1.0f + 0x1p-23f))); },
     false, 0x1p30f},
    {"an exact quotient of a pair and a sum halfway between two floats",
     [](BoundedArithmetic<>& a) {
       return a.store(a.add(a.div(a.sub(a.load(1.0f), a.load(0.25f)), a.load(3.0f)),
                            a.load(0x1p-26f)));
     },
     false, 0.25f},
    {"a value in the denormal range of floats, inside one step",
     [](BoundedArithmetic<>& a) { return a.store(B{1e-40, 1e-20}); }, false,
     static_cast<float>(1e-40)},
    {"a positive value below the least float rounds to zero",
     [](BoundedArithmetic<>& a) { return a.store(B{1e-50, 1e-10}); }, false, 0.0f},
    {"just below a power of two, within half the smaller gap",
     [](BoundedArithmetic<>& a) { return a.store(B{1.0 - 0x1p-27, 0x1p-40}); }, false, 1.0f},
    {"above a power of two, within half its gap",
     [](BoundedArithmetic<>& a) { return a.store(B{1.0 + 0x1p-24 - 0x1p-38, 0x1p-40}); }, false,
     1.0f},
    {"the largest float, with a bound inside its interval",
     [](BoundedArithmetic<>& a) { return a.store(B{0x1.fffffep127, 0x1p-38}); }, false,
     std::numeric_limits<float>::max()},
    {"an exact zero times a negative number is minus zero",
     [](BoundedArithmetic<>& a) { return a.store(a.mul(B{0.0, 0.0}, B{-3.0, 1e-15})); }, false,
     -0.0f},
    {"a comparison the bound decides",
     [](BoundedArithmetic<>& a) { return a.less(B{1.0, 1e-10}, B{2.0, 0.0}) ? 1.0f : 0.0f; }, false,
     1.0f},
};

TEST(BoundedArithmetic, LeavesWhatItCannotDecideToTheExactPass) {
  for (const auto& c : kOperationCases) {
    SCOPED_TRACE(c.name);
    BoundedArithmetic<> a;
    const float got = c.operation(a);
    EXPECT_EQ(a.doubtful, c.doubtful);
    if (!c.doubtful) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(c.stored));
    }
  }
}

// Hours built next to rounding boundaries of the 32-bit format.
struct BuiltHour {
  ControlData control;
  HourRecord record;
};

// DTHDZ = (T3 - T0)/Z3 + GAMMA cancelling as far as a 32-bit Z3 allows:
// the gradient is then some 2^-24 of GAMMA, and the double rounding of the
// quotient, some 2^-53 of GAMMA, is a sizeable part of its last unit.
std::vector<BuiltHour> cancellingGradientHours(std::uint64_t seed, std::size_t count) {
  std::mt19937_64 random(seed);
  RandomHours base(seed, true);
  const double GAMMA = 0.0098f;
  std::vector<BuiltHour> hours;
  while (hours.size() < count) {
    BuiltHour h{base.control(), {}};
    h.record = base.record(h.control);
    const float T0 = h.record.V[6];
    const float T3 = T0 - std::uniform_real_distribution<float>(0.05f, 1.2f)(random);
    const double difference = static_cast<double>(T3) - T0;
    const float Z3 = static_cast<float>(-difference / GAMMA);
    h.record.V[5] = T3;
    for (int step = -2; step <= 2 && hours.size() < count; ++step) {
      h.control.Z3 = std::bit_cast<float>(std::bit_cast<std::uint32_t>(Z3) + step);
      hours.push_back(h);
    }
  }
  return hours;
}

// Strongly unstable hours: a wind shear next to nothing against a large
// temperature fall makes the stability variables large, and the terms of
// the heat denominator D_h cancel; its double errors then count for much
// in THSTAR and HO.
std::vector<BuiltHour> cancellingDenominatorHours(std::uint64_t seed, std::size_t count) {
  std::mt19937_64 random(seed);
  RandomHours base(seed, true);
  auto uniform = [&](float low, float high) {
    return std::uniform_real_distribution<float>(low, high)(random);
  };
  std::vector<BuiltHour> hours;
  while (hours.size() < count) {
    BuiltHour h{base.control(), {}};
    h.record = base.record(h.control);
    const float U1 = uniform(0.5f, 12.0f);
    h.record.V[1] = U1;
    h.record.V[4] = std::bit_cast<float>(std::bit_cast<std::uint32_t>(U1) +
                                         1 + static_cast<std::uint32_t>(random() % 4000));
    h.record.V[2] = h.record.V[0] - uniform(0.5f, 6.0f);
    hours.push_back(h);
  }
  return hours;
}

// Random hours near boundaries, each with one input moved over 48
// neighbouring floats; of each, the variant whose stored values come
// nearest a halfway point, as the exact pass finds it.
std::vector<BuiltHour> searchedNearTieHours(std::uint64_t seed, std::size_t count) {
  const RunConstants c = makeRunConstants();
  RandomHours base(seed, true);
  std::vector<BuiltHour> hours;
  std::size_t input = 0;
  while (hours.size() < count) {
    BuiltHour h{base.control(), {}};
    h.record = base.record(h.control);
    const std::size_t moved = (input++) % 7;
    if (moved == 3) continue;  // CARRY is passed on as it is
    BuiltHour best = h;
    double nearest = 1.0;
    const std::uint32_t start = std::bit_cast<std::uint32_t>(h.record.V[moved]);
    for (std::uint32_t k = 0; k < 48; ++k) {
      h.record.V[moved] = std::bit_cast<float>(start + k);
      const double d = nearestTie(c, h.control, h.record);
      if (d < nearest) {
        nearest = d;
        best = h;
      }
    }
    if (nearest < 1e-9) hours.push_back(best);
  }
  return hours;
}

// The heat flux next to the caution threshold: U1 bisected, as a 32-bit
// value, between a wind that gives HO below 400 and one above.
std::vector<BuiltHour> cautionThresholdHours(std::uint64_t seed, std::size_t count) {
  const RunConstants c = makeRunConstants();
  RandomHours base(seed, true);
  std::vector<BuiltHour> hours;
  auto heatFlux = [&](const BuiltHour& h) {
    ReportingArithmetic<Extended> arithmetic;
    KeptTerms<Extended> kept;
    Hour<ReportingArithmetic<Extended>> hour{arithmetic, c, h.control, kept};
    UnstableHour profile;
    try {
      return hour.compute(h.record, profile).HO;
    } catch (const RunReport&) {
      return std::numeric_limits<float>::quiet_NaN();
    }
  };
  for (int attempt = 0; hours.size() < count && attempt < 100000; ++attempt) {
    BuiltHour h{base.control(), {}};
    h.record = base.record(h.control);
    h.record.V[4] = h.record.V[1];  // U2 = U1: the shear is U1/Z1
    BuiltHour low = h, high = h;
    low.record.V[1] = low.record.V[4] = 0.05f;
    high.record.V[1] = high.record.V[4] = 40.0f;
    if (!(heatFlux(low) < 400.0f && heatFlux(high) > 400.0f)) continue;
    std::uint32_t lo = std::bit_cast<std::uint32_t>(0.05f), hi = std::bit_cast<std::uint32_t>(40.0f);
    while (hi - lo > 1) {
      const std::uint32_t mid = lo + (hi - lo) / 2;
      BuiltHour m = h;
      m.record.V[1] = m.record.V[4] = std::bit_cast<float>(mid);
      const float HO = heatFlux(m);
      if (!(HO == HO)) break;
      (HO > 400.0f ? hi : lo) = mid;
    }
    for (std::uint32_t u : {lo, hi}) {
      h.record.V[1] = h.record.V[4] = std::bit_cast<float>(u);
      hours.push_back(h);
    }
  }
  return hours;
}

template <ErrorTerms kTerms, typename Host = HostFunctions>
Tally compareBuilt(const std::vector<BuiltHour>& hours, bool stopAtWrong) {
  const RunConstants c = makeRunConstants();
  Tally tally;
  for (const BuiltHour& h : hours) {
    ControlTerms kept;
    compare<kTerms, Host>(tally, c, h.control, kept, h.record, stopAtWrong);
  }
  return tally;
}

TEST(BoundedHour, GivesTheExactPassesHoursOnRandomTowers) {
  const RunConstants c = makeRunConstants();
  for (bool nearBoundaries : {false, true}) {
    RandomHours random(nearBoundaries ? 4711 : 4712, nearBoundaries);
    Tally tally;
    const std::uint64_t runs = agreementSample(200);
    for (std::uint64_t run = 0; run < runs && tally.wrong == 0; ++run) {
      const ControlData control = random.control();
      ControlTerms kept;
      for (int h = 0; h < 500; ++h)
        compare<kFullErrorTerms>(tally, c, control, kept, random.record(control), true);
    }
    tally.print(nearBoundaries ? "random hours near boundaries" : "random hours");
    EXPECT_EQ(tally.wrong, 0u);
    EXPECT_GT(tally.unstable, tally.hours / 10);
    // Ordinary towers reach the reports, and the rest of their hours are
    // nearly all decided in double precision.
    if (!nearBoundaries) {
      EXPECT_GT(tally.reports, 0u);
      EXPECT_LT(tally.doubtful - tally.reports, tally.hours / 100);
    }
  }
}

TEST(BoundedHour, GivesTheExactPassesHoursNextToRoundingBoundaries) {
  const std::size_t scale = static_cast<std::size_t>(agreementSample(1));
  const Tally gradient =
      compareBuilt<kFullErrorTerms>(cancellingGradientHours(31, 20000 * scale), true);
  gradient.print("DTHDZ cancelling");
  const Tally denominator =
      compareBuilt<kFullErrorTerms>(cancellingDenominatorHours(34, 20000 * scale), true);
  denominator.print("D_h cancelling");
  const Tally searched =
      compareBuilt<kFullErrorTerms>(searchedNearTieHours(32, 400 * scale), true);
  searched.print("searched next to a halfway point");
  const Tally caution =
      compareBuilt<kFullErrorTerms>(cautionThresholdHours(33, 200 * scale), true);
  caution.print("HO next to 400");
  EXPECT_EQ(gradient.wrong + denominator.wrong + searched.wrong + caution.wrong, 0u);
  EXPECT_GT(caution.hours, 0u);
}

// The same hours with a bound that leaves out a term: the double pass then
// gives hours that are not the exact pass's. Were these never wrong, the
// hours above would not test the bound.
TEST(BoundedHour, ABoundWithoutItsRoundingTermsGivesWrongHours) {
  const std::vector<BuiltHour> gradient = cancellingGradientHours(31, 20000);
  const Tally none = compareBuilt<kNoBound>(gradient, false);
  none.print("DTHDZ cancelling, no bound");
  const Tally withoutRounding = compareBuilt<kWithoutDoubleRounding>(gradient, false);
  withoutRounding.print("DTHDZ cancelling, no double rounding");
  EXPECT_GT(none.wrong, 0u);
  EXPECT_GT(withoutRounding.wrong, 0u);

  const std::vector<BuiltHour> denominator = cancellingDenominatorHours(34, 20000);
  const Tally noneUnstable = compareBuilt<kNoBound>(denominator, false);
  noneUnstable.print("D_h cancelling, no bound");
  EXPECT_GT(noneUnstable.wrong, 0u);
  // glibc's own errors stay far inside the bound assumed for them, so a
  // library as poor as the bound allows shows that its term is needed.
  const Tally skewed = compareBuilt<kUnstatedLibrary, SkewedFunctions>(denominator, false);
  skewed.print("D_h cancelling, skewed library");
  const Tally skewedWithout =
      compareBuilt<kWithoutFunctionError, SkewedFunctions>(denominator, false);
  skewedWithout.print("D_h cancelling, skewed, no function error");
  EXPECT_EQ(skewed.wrong, 0u);
  EXPECT_GT(skewedWithout.wrong, 0u);
}

}  // namespace
