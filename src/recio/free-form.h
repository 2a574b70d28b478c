// Free-form (list-directed) input of integer and real items.
#pragma once

#include <cstdint>
#include <span>
#include <variant>

#include "recio/input-connection.h"

using FreeFormItem = std::variant<std::int32_t*, float*>;

// Reads the items in order from the unit, starting at the record where the
// unit stands and ending on a record boundary. Every failure ends the run.
void readFreeForm(InputConnection& unit, std::span<const FreeFormItem> items);
