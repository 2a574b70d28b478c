// The hour carried by the software extended type against the hour carried
// by the host's extended-precision unit: the same stored bits and the same
// reports, hour for hour.
#include "flux/hour-computation.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "flux/random-hours.h"
#include "flux/worked-hour.h"

namespace {

template <typename Value>
std::string carried(const RunConstants& constants, const ControlData& control,
                    const HourRecord& record) {
  ReportingArithmetic<Value> arithmetic;
  KeptTerms<Value> kept;
  Hour<ReportingArithmetic<Value>> hour{arithmetic, constants, control, kept};
  UnstableHour profile;
  return outcome([&] { return hour.compute(record, profile); });
}

// An hour whose DTHDZ nearly cancels: a binary128 long double rounds it to
// 0xB3112D73, the 80-bit format to 0xB3112D74.
TEST(HourCarriers, DeepCancellationInTheGradient) {
  ControlData control = workedControl();
  control.Z0 = 0.1f;
  control.Z1 = 2.0f;
  control.Z2 = 10.0f;
  control.Z3 = 26.0363865f;
  HourRecord record = workedRecord();
  record.V[5] = 292.197418f;
  record.V[6] = 292.452576f;
  const HourResult r = computeHour(makeRunConstants(), control, record);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(r.DTHDZ), 0xB3112D74u);
}

#if TOWERFLUX_HARDWARE_EXTENDED_AVAILABLE
TEST(HourCarriers, SoftwareGivesTheUnitsHours) {
  const RunConstants constants = makeRunConstants();
  for (bool nearBoundaries : {false, true}) {
    SCOPED_TRACE(nearBoundaries ? "near rounding boundaries" : "ordinary towers");
    RandomHours random(nearBoundaries ? 77 : 78, nearBoundaries);
    const std::uint64_t runs = agreementSample(200);
    std::uint64_t hours = 0, unstable = 0, failed = 0;
    for (std::uint64_t run = 0; run < runs; ++run) {
      const ControlData control = random.control();
      for (int h = 0; h < 500; ++h) {
        const HourRecord record = random.record(control);
        const std::string unit = carried<long double>(constants, control, record);
        const std::string software = carried<SoftExtended>(constants, control, record);
        ASSERT_EQ(software, unit) << "run " << run << " hour " << h;
        ++hours;
        if (unit.rfind("M6", 0) == 0) ++failed;
        else if (unit.substr(unit.rfind(' ') + 1) != "0") ++unstable;
      }
    }
    std::printf("hours carried both ways (%s): %llu, %llu unstable, %llu reports\n",
                nearBoundaries ? "near boundaries" : "ordinary",
                static_cast<unsigned long long>(hours), static_cast<unsigned long long>(unstable),
                static_cast<unsigned long long>(failed));
    EXPECT_GT(unstable, hours / 10);
  }
}
#endif

}  // namespace
