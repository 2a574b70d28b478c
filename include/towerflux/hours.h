// The hourly computation of the program, for one hour or many.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "towerflux/control.h"
#include "towerflux/error.h"
#include "towerflux/tower.h"

namespace towerflux {

// One hourly record as the program writes it to TOWER.ASC or TOWER.BIN.
struct OutputHour {
  std::int32_t IDAY{0};
  std::int32_t IHOUR{0};
  float CARRY{0.0f};
  float U2{0.0f};
  float THB12{0.0f};
  float THB03{0.0f};
  float DTHDZ{0.0f};
  float HO{0.0f};
};

// The profile quantities of an unstable hour.
struct HourDetails {
  float RI{0.0f};
  float OBL{0.0f};
  float X0{0.0f};
  float X1{0.0f};
  float X2{0.0f};
  float USTAR{0.0f};
  float THSTAR{0.0f};
};

enum class OnFailure {
  Raise,  // the first failing hour ends the computation with its RunError
  Mask,   // a failing hour is noted and the others are computed
};

// The failing hours of a computation that goes on past them. A year of
// hours may fail in every unstable hour with the same report, so each
// report is kept once.
struct FailedHours {
  std::vector<RunError> reports;     // each report once; its index is its first hour's
  std::vector<std::int64_t> index;   // the failing hours, in order
  std::vector<std::uint32_t> report; // for each of them, its report in reports
};

// Computes hours[i] into out[i] as a run does, the terms of the control data
// kept from hour to hour; details, unless empty, receives the profile
// quantities of each unstable hour and not-a-numbers for every other hour.
// out, and details unless empty, hold hours.size() elements. With
// OnFailure::Mask a failing hour gets its day and hour and not-a-numbers,
// and is listed with its report; every hour depends only on its record and
// the control data, so the others are what a run of each of them would
// give. With OnFailure::Raise the RunError of the first failing hour is
// thrown. Values that are not finite numbers are refused
// (std::invalid_argument naming the row and the column): no tower record
// reads as one.
FailedHours computeHours(std::span<const TowerHour> hours, const Control& control,
                         std::span<OutputHour> out, std::span<HourDetails> details,
                         OnFailure onFailure);

// One hour on its own; details, when given, as above.
OutputHour computeHour(const TowerHour& hour, const Control& control,
                       HourDetails* details = nullptr);

}  // namespace towerflux
