// What the program sees: a tower record's values with the quantities they
// feed, and one hour's computation step by step.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "check/hour-steps.h"
#include "check/quality.h"
#include "flux/records.h"

// The hour read from the record of that line: the record's text, then one
// line per item with its value, its columns and text, and the quantity it
// feeds.
std::string showRecord(const HourRecord& record, const ControlData& control, std::int32_t MAXC,
                       const std::vector<FieldSeen>& fields, const std::string& recordText,
                       std::int64_t line);

// Every quantity the hour's computation stores, in the order it computes
// them, each extended-precision term before the quantity it divides, and
// the step and report where it stops.
std::string showTrace(const HourTrace& trace, const HourRecord& record, std::int64_t line,
                      const std::string& file);
