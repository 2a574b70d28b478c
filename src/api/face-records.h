// The public face's records to and from the program's own: control data,
// tower records, hourly results, and the report that ends a run.
#pragma once

#include <cstdint>

#include "flux/records.h"
#include "io/report.h"
#include "towerflux/control.h"
#include "towerflux/error.h"
#include "towerflux/hours.h"
#include "towerflux/tower.h"

namespace towerflux {

// The control data as the program holds it; refuses what checkControl
// refuses.
ControlData programControl(const Control& control);
Control faceControl(const ControlData& data);

// The quantity k (0 for T1 ... 6 for T0) of a tower hour.
float& quantity(TowerHour& hour, int k);
float quantity(const TowerHour& hour, int k);

OutputHour faceHour(const HourResult& result);
HourResult programHour(const OutputHour& hour);

// The report as the face raises it; index is the hour it stopped at, or -1.
RunError runError(const RunReport& report, std::int64_t index);

}  // namespace towerflux
