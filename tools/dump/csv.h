// The hourly records as comma-separated text: one header line, then one
// line per record.
#pragma once

#include <string>

#include "output/output-file.h"
#include "write/shortest-real.h"

enum class CsvValues { Decimal, Bits };

// "day,hour,carry,u2,thb12,thb03,dthdz,ho" and a line end.
std::string csvHeader();

// Decimal: integers as such, reals as the shortest decimal that reads back
// to the same 32-bit value. Bits: every field as 0x and eight hexadecimal
// digits of its 32 bits. A field that is not known stays empty.
std::string csvLine(const DumpedHour& dumped, CsvValues values);
