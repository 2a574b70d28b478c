// Format-directed output: items laid out through a prepared format into the
// records of an output connection, and the system's two output formats.
#pragma once

#include <cstdint>
#include <span>
#include <variant>

#include "format/format.h"
#include "io/output-connection.h"

using OutputItem = std::variant<std::int32_t, float>;

// Writes the items through the format: one record, or more when the items
// outlast the format and it reverts. An integer needs an I field (F6207
// otherwise) and a real an F, E, D or G field (F6206 otherwise); a break of
// the notation that the walk reaches ends the run with its number.
void writeFormatted(OutputConnection& unit, const PreparedFormat& format,
                    std::span<const OutputItem> items);

// The caution line: a blank control character, then the caution text with
// IDAY (I3), IHOUR (I2) and HO (F10.3).
const PreparedFormat& cautionFormat();

// One line of the ASCII output file: IDAY, IHOUR and six reals, (2I5,6F10.3).
const PreparedFormat& hourlyLineFormat();

// One line of the ASCII output file laid out without the walk: the same
// bytes, placed at the same points of the buffer, as writeFormatted with
// hourlyLineFormat() and the items IDAY, IHOUR and the six values.
void writeHourlyLine(OutputConnection& unit, std::int32_t IDAY, std::int32_t IHOUR,
                     std::span<const float, 6> values);
