// A drawing of the hourly records: HO and DTHDZ against the record number,
// as one self-contained SVG document.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "dump/output-file.h"

// Two panels over the same record axis: HO with the caution line at
// 400 W/m2, and DTHDZ with its zero line. Each panel holds one polyline of
// one point per record. A value that is not finite or not known is drawn on
// the panel's upper edge (a negative infinity on its lower edge).
std::string drawSvg(std::span<const DumpedHour> hours, std::string_view title);
