// The caution line of an hour whose heat flux is above 400 W/m2.
#pragma once

#include "flux/records.h"
#include "io/console.h"

// One console record: the caution text with IDAY, IHOUR and HO, on a line of
// its own.
void writeCaution(Console& console, const HourResult& result);
