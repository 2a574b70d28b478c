// Free-form (list-directed) input of integer and real items.
#pragma once

#include <cstdint>
#include <span>
#include <variant>

#include "io/console.h"
#include "io/input-connection.h"

using FreeFormItem = std::variant<std::int32_t*, float*>;

// Reads the items in order from the unit, starting at the record where the
// unit stands and ending on a record boundary: the rest of the last record
// touched is never read, and on the console the next statement waits for a
// new line.
//
// Values are separated by blanks, tabs, commas or record ends, and may spread
// over several records. An empty value (",,", a leading comma, or the nulls
// of "r*") leaves its item unchanged, and a slash leaves unchanged every item
// that no pending repeat still serves. "r*c" gives r items the constant c.
//
// Every failure ends the run with a report naming READ and the unit: 6501
// when the input ends before the items are served, the integer and real text
// errors, 6502 and 6503 for a bad repeat count, 6504 for a quoted or
// parenthesised constant. Items converted before a failure keep their values.
void readFreeForm(InputConnection& unit, std::span<const FreeFormItem> items);

// A free-form read of the console with the console's line handling around it.
void readConsoleFreeForm(Console& console, std::span<const FreeFormItem> items);
