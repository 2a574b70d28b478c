// The public face's records to and from the program's own.
#include "api/face-records.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace towerflux {

// Converts between the public records and the program's own. Control data is checked on its way
// in, so code that gets a ControlData from here can rely on finite heights and slots of 1 to 7;
// the way back trims the format line's padding. Hourly records are copied unchecked in both
// directions, and a report becomes a RunError with the hour its caller names.
ControlData programControl(const Control& control) {
  ControlData data;
  for (std::size_t k = 0; k < 4; ++k)
    if (!std::isfinite(control.heights[k]))
      throw std::invalid_argument("heights: Z" + std::to_string(k) +
                                  " is not a finite number");
  data.Z0 = control.heights[0];
  data.Z1 = control.heights[1];
  data.Z2 = control.heights[2];
  data.Z3 = control.heights[3];
  for (std::size_t k = 0; k < 7; ++k) {
    // Only the range is checked: two quantities may share a slot.
    if (control.slots[k] < 1 || control.slots[k] > 7)
      throw std::invalid_argument("slots: the slot of " + std::string(kQuantityNames[k]) +
                                  " is " + std::to_string(control.slots[k]) +
                                  ", not one of 1 to 7");
    data.ICOL[k] = control.slots[k];
  }
  // The format line is read as 80 characters from one line of the file.
  if (control.format.size() > data.FMTLINE.size())
    throw std::invalid_argument("format: the format line has " +
                                std::to_string(control.format.size()) +
                                " characters; the program reads 80");
  if (control.format.find_first_of("\r\n") != std::string::npos)
    throw std::invalid_argument("format: the format line holds a line end");
  // Blanks go in first so that a shorter line ends padded: "(2I4)" takes five places and the rest
  // stay blank.
  data.FMTLINE.fill(' ');
  std::copy(control.format.begin(), control.format.end(), data.FMTLINE.begin());
  return data;
}

Control faceControl(const ControlData& data) {
  Control control;
  control.heights = {data.Z0, data.Z1, data.Z2, data.Z3};
  control.slots = data.ICOL;
  std::string_view line(data.FMTLINE.data(), data.FMTLINE.size());
  const std::size_t last = line.find_last_not_of(' ');
  // The index of the last nonblank plus one is the length, so index 4 keeps five characters. A
  // line of blanks alone gives npos and becomes empty.
  control.format = std::string(line.substr(0, last == std::string_view::npos ? 0 : last + 1));
  return control;
}

namespace {

// The order must match kQuantityNames, as callers use the same k for both.
constexpr float TowerHour::*kQuantities[7] = {&TowerHour::T1,    &TowerHour::U1, &TowerHour::T2,
                                              &TowerHour::CARRY, &TowerHour::U2, &TowerHour::T3,
                                              &TowerHour::T0};

}  // namespace

// k must be 0 to 6; it is not checked.
float& quantity(TowerHour& hour, int k) { return hour.*kQuantities[k]; }
float quantity(const TowerHour& hour, int k) { return hour.*kQuantities[k]; }

OutputHour faceHour(const HourResult& r) {
  // The values are matched by position, so reordering members of either struct would silently swap
  // quantities.
  return {r.IDAY, r.IHOUR, r.CARRY, r.U2, r.THB12, r.THB03, r.DTHDZ, r.HO};
}

HourResult programHour(const OutputHour& h) {
  return {h.IDAY, h.IHOUR, h.CARRY, h.U2, h.THB12, h.THB03, h.DTHDZ, h.HO};
}

RunError runError(const RunReport& report, std::int64_t index) {
  RunError error;
  error.code = report.code;
  error.text = reportText(report);
  error.exitStatus = report.exitStatus;
  error.index = index;
  error.summary = reportLine(report);
  return error;
}

}  // namespace towerflux
