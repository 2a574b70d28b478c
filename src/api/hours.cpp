// The hourly computation for the public face.
#include "towerflux/hours.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "api/face-records.h"
#include "flux/hour.h"
#include "write/shortest-real.h"

namespace towerflux {

namespace {

// Computes hourly results from named tower quantities by laying each hour out as a program record
// in slot order and passing it to the program's own hour function. The series form checks all rows
// first, then shares one set of constants and control terms across the hours; a failing hour
// either throws or is masked with not-a-numbers. A profile filled with not-a-numbers beforehand
// shows afterwards whether the hour was unstable.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr HourDetails kNoDetails{kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};

// The face names each quantity, so the record it computes from holds them
// in slot order; the hour takes each from its slot, as from any record.
ControlData namedControl(const Control& control) {
  // The caller's slots are still checked here, though they are replaced next: a slot of 9 is
  // refused even where the computation would not use it.
  ControlData data = programControl(control);
  // If the control puts U1 in slot 5, ICOL[1] becomes 2 here, the place where namedRecord stores
  // U1.
  for (int k = 0; k < 7; ++k) data.ICOL[static_cast<std::size_t>(k)] = k + 1;
  return data;
}

HourRecord namedRecord(const TowerHour& hour, std::size_t row) {
  HourRecord record;
  record.IDAY = hour.IDAY;
  record.IHOUR = hour.IHOUR;
  for (int k = 0; k < 7; ++k) {
    const float value = quantity(hour, k);
    // The row is named from 0, as the caller indexes its array.
    if (!std::isfinite(value))
      throw std::invalid_argument("row " + std::to_string(row) + ", column " +
                                  kQuantityNames[k] + ": " + shortestReal(value) +
                                  " is not a finite number, which no tower record reads as");
    record.V[static_cast<std::size_t>(k)] = value;
  }
  return record;
}

HourDetails faceDetails(const UnstableHour& u) {
  return {u.RI, u.OBL, u.X0, u.X1, u.X2, u.USTAR, u.THSTAR};
}

UnstableHour noProfile() {
  return {kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
}

bool isProfile(const UnstableHour& u) {
  // Every unstable hour gives a finite RI; the others leave it alone.
  return !std::isnan(u.RI);
}

// Reports are compared by their full text. If hours 3, 5 and 8 fail and 3 and 8 give the same
// text, reports holds two entries with indices 3 and 5, index is 3, 5, 8 and report is 0, 1, 0.
void noteFailure(FailedHours& failures, const RunReport& report, std::int64_t index) {
  const std::string text = reportText(report);
  std::uint32_t k = 0;
  while (k < failures.reports.size() && failures.reports[k].text != text) ++k;
  if (k == failures.reports.size()) failures.reports.push_back(runError(report, index));
  failures.index.push_back(index);
  failures.report.push_back(k);
}

}  // namespace

FailedHours computeHours(std::span<const TowerHour> hours, const Control& control,
                         std::span<OutputHour> out, std::span<HourDetails> details,
                         OnFailure onFailure) {
  // An empty details span means that no profiles are wanted; any other size must match the hours,
  // since both spans are written by the same i.
  if (out.size() != hours.size() || (!details.empty() && details.size() != hours.size()))
    throw std::invalid_argument("out and details must hold one element per hour");
  const ControlData data = namedControl(control);
  // Every value is looked at before the first hour, so a refused value is
  // refused whatever the hours before it give.
  for (std::size_t i = 0; i < hours.size(); ++i) (void)namedRecord(hours[i], i);

  const RunConstants constants = makeRunConstants();
  // Lives outside the loop so that terms of the control data carry over from hour to hour.
  ControlTerms terms;
  FailedHours failures;
  for (std::size_t i = 0; i < hours.size(); ++i) {
    const HourRecord record = namedRecord(hours[i], i);
    // Starts afresh each hour; otherwise a stable hour would show the profile of the unstable one
    // before it.
    UnstableHour profile = noProfile();
    try {
      out[i] = faceHour(
          ::computeHour(constants, data, terms, record, details.empty() ? nullptr : &profile));
    } catch (const RunReport& report) {
      const auto index = static_cast<std::int64_t>(i);
      // The results of the hours before this one are already in out when the error is thrown.
      if (onFailure == OnFailure::Raise) throw runError(report, index);
      noteFailure(failures, report, index);
      out[i] = {record.IDAY, record.IHOUR, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
      // The hour may have failed after part of its profile was filled in, so the profile is
      // cleared and details get not-a-numbers throughout.
      profile = noProfile();
    }
    if (!details.empty()) details[i] = isProfile(profile) ? faceDetails(profile) : kNoDetails;
  }
  return failures;
}

OutputHour computeHour(const TowerHour& hour, const Control& control, HourDetails* details) {
  const ControlData data = namedControl(control);
  const HourRecord record = namedRecord(hour, 0);
  UnstableHour profile = noProfile();
  OutputHour result;
  try {
    // The profile is always asked for here, and copied out only if the caller gave a place for it.
    result = faceHour(::computeHour(makeRunConstants(), data, record, &profile));
  } catch (const RunReport& report) {
    // A lone hour is hour 0 of its own run, so both the error's index and the row in a refusal are
    // 0.
    throw runError(report, 0);
  }
  if (details) *details = isProfile(profile) ? faceDetails(profile) : kNoDetails;
  return result;
}

}  // namespace towerflux
