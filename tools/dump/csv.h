// The hourly records as comma-separated text: one header line, then one
// line per record.
#pragma once

#include <cstdint>
#include <string>

#include "towerflux/output.h"

enum class CsvValues { Decimal, Bits };

// "day,hour,carry,u2,thb12,thb03,dthdz,ho" and a line end, after "time,"
// when the lines begin with the time of each hour.
std::string csvHeader(bool withTime = false);

// Decimal: integers as such, reals as the shortest decimal that reads back
// to the same 32-bit value. Bits: every field as 0x and eight hexadecimal
// digits of its 32 bits. A field whose bit is set in unknown (it showed
// asterisks in a TOWER.ASC) stays empty.
std::string csvLine(const towerflux::OutputHour& h, std::uint8_t unknown, CsvValues values);

// The end of an hour as an ISO 8601 local time, "2024-06-30T14:00:00":
// hour IHOUR (1 to 24) of day IDAY (1 to 365, or 366 in a leap year) of
// the year; hour 24 ends at midnight, the next day's 00:00. Empty when the
// day or the hour names none, or when the year lies outside 1 to 9999.
std::string hourEnd(std::int32_t year, std::int32_t IDAY, std::int32_t IHOUR);
