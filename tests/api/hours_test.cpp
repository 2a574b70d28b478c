// The face's hours: a run's kept terms, a failing hour noted and passed,
// and every other hour what it gives on its own.
#include "towerflux/hours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "api/face-records.h"
#include "flux/hour-bits.h"
#include "flux/random-hours.h"

namespace {

using towerflux::OnFailure;
using towerflux::OutputHour;
using towerflux::TowerHour;

bool finite(const TowerHour& hour) {
  for (int k = 0; k < 7; ++k)
    if (!std::isfinite(towerflux::quantity(hour, k))) return false;
  return true;
}

// Random control data and hours (many of them failing), each computed on
// its own by the program's computation of a lone hour.
TEST(FaceHours, MaskedHoursAreEachHourAlone) {
  RandomHours random(2024);
  const RunConstants constants = makeRunConstants();
  std::size_t failing = 0;
  for (int set = 0; set < 60; ++set) {
    SCOPED_TRACE(set);
    const ControlData data = random.control();
    const towerflux::Control control = towerflux::faceControl(data);
    std::vector<TowerHour> hours;
    std::vector<std::string> alone;  // each hour's bits or its report
    while (hours.size() < 200) {
      const HourRecord record = random.record(data);
      TowerHour hour{record.IDAY, record.IHOUR};
      for (int k = 0; k < 7; ++k)
        towerflux::quantity(hour, k) = record.V[static_cast<std::size_t>(data.ICOL[k] - 1)];
      if (!finite(hour)) continue;  // the face refuses them (below)
      hours.push_back(hour);
      try {
        UnstableHour profile;
        profile.RI = std::nanf("");
        const HourResult result = computeHour(constants, data, record, &profile);
        alone.push_back(std::isnan(profile.RI) ? storedBits(result) : storedBits(result, &profile));
      } catch (const RunReport& report) {
        alone.push_back(report.code + " " + report.message);
      }
    }
    std::vector<OutputHour> out(hours.size());
    std::vector<towerflux::HourDetails> details(hours.size());
    const towerflux::FailedHours failures =
        towerflux::computeHours(hours, control, out, details, OnFailure::Mask);
    ASSERT_EQ(failures.report.size(), failures.index.size());
    std::size_t failed = 0;
    for (std::size_t i = 0; i < hours.size(); ++i) {
      SCOPED_TRACE(i);
      if (failed < failures.index.size() && failures.index[failed] == static_cast<std::int64_t>(i)) {
        const towerflux::RunError& e = failures.reports.at(failures.report[failed++]);
        EXPECT_EQ(e.code + " " + e.summary.substr(e.summary.find(" - ") + 3), alone[i]);
        EXPECT_TRUE(std::isnan(out[i].HO) && std::isnan(details[i].RI));
        EXPECT_EQ(out[i].IDAY, hours[i].IDAY);
        continue;
      }
      const HourResult result = towerflux::programHour(out[i]);
      if (std::isnan(details[i].RI)) {
        EXPECT_EQ(storedBits(result), alone[i]);
      } else {
        const towerflux::HourDetails& d = details[i];
        const UnstableHour profile{d.RI, d.OBL, d.X0, d.X1, d.X2, d.USTAR, d.THSTAR};
        EXPECT_EQ(storedBits(result, &profile), alone[i]);
      }
    }
    EXPECT_EQ(failed, failures.index.size());
    failing += failed;
    // Each report is kept once, under the first hour that met it, and that
    // of the first failing hour is the one a raising computation throws.
    for (std::size_t k = 0; k < failures.reports.size(); ++k) {
      EXPECT_EQ(failures.index[static_cast<std::size_t>(
                    std::find(failures.report.begin(), failures.report.end(), k) -
                    failures.report.begin())],
                failures.reports[k].index);
      for (std::size_t j = 0; j < k; ++j)
        EXPECT_NE(failures.reports[j].text, failures.reports[k].text);
    }
    if (!failures.index.empty()) {
      try {
        towerflux::computeHours(hours, control, out, {}, OnFailure::Raise);
        ADD_FAILURE() << "no RunError";
      } catch (const towerflux::RunError& e) {
        EXPECT_EQ(e.index, failures.index.front());
        EXPECT_EQ(e.text, failures.reports[failures.report.front()].text);
      }
    }
  }
  // Sets whose control data fail every unstable hour, and failing hours
  // among good ones.
  EXPECT_GT(failing, 1000u);
}

TEST(FaceHours, RefusesWhatNoRecordHolds) {
  towerflux::Control control{{0.1f, 2.0f, 10.0f, 20.0f}, {1, 2, 3, 4, 5, 6, 7}, "(2I3,7F8.2)"};
  std::vector<TowerHour> hours(3, TowerHour{182, 13, 290, 2, 289, 1000, 4, 288, 295});
  hours[2].U2 = std::nanf("");
  std::vector<OutputHour> out(3);
  try {
    towerflux::computeHours(hours, control, out, {}, OnFailure::Mask);
    ADD_FAILURE() << "a not-a-number was computed";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "row 2, column U2: nan is not a finite number, which no tower record "
                           "reads as");
  }
  control.slots[3] = 8;
  EXPECT_THROW(towerflux::computeHour(hours[0], control), std::invalid_argument);
}

}  // namespace
