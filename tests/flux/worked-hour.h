// The worked unstable hour: the control data and tower record whose every
// intermediate quantity is known, used across the tests.
#pragma once

#include "flux/records.h"

inline ControlData workedControl() {
  ControlData control;
  control.Z0 = 0.01f;
  control.Z1 = 2.0f;
  control.Z2 = 10.0f;
  control.Z3 = 20.0f;
  control.ICOL = {1, 2, 3, 4, 5, 6, 7};
  return control;
}

inline HourRecord workedRecord() {
  HourRecord record;
  record.IDAY = 182;
  record.IHOUR = 14;
  record.V = {300.0f, 3.0f, 299.0f, 123.0f, 4.0f, 298.5f, 301.0f};
  return record;
}
