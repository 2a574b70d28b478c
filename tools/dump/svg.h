// A drawing of the hourly records: HO and DTHDZ against the day, as one
// self-contained SVG document.
#pragma once

#include <string>
#include <string_view>

#include "towerflux/output.h"

// Two panels over the same axis of days, each hour at IDAY + (IHOUR - 1)/24
// and the days counted on where IDAY falls back to the start of a new year.
// Both axes carry rounded tick values with light grid lines. The HO panel is
// scaled to the data, with the caution line at 400 W/m2 where it falls
// inside and a note where it does not; the DTHDZ panel keeps its zero line
// in view. Up to one record per pixel column each panel holds one polyline
// of one point per record (a value that is not finite or not known on the
// panel's upper edge, a negative infinity on its lower edge); with more
// records a band from the lowest to the highest value of each pixel column.
std::string drawSvg(const towerflux::OutputContents& contents, std::string_view title);
