// Records read at once: the planned read of a record that lies whole in the
// unit's buffer, every field converted from the record's columns without a
// cursor or per-field steps, where the fields allow it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "io/input-connection.h"
#include "read/planned-read.h"
#include "read/read-formatted.h"

// The parts of a plan the reads at once follow (its words, the kinds of its
// columns, its cuts), added to a plan of fields that planRead has made.
void planAtOnce(ReadPlan& plan);

// The planned read of the usual tower record, taken at once: the record
// lies whole in the unit's buffer, from its first byte, and every field of
// the plan's columns is in the plain form of one word (blanks, perhaps a
// minus, digits with at most one point) or, a real field of nine to sixteen
// characters, of two (plainword::realFromWideWords: an exponent perhaps
// last), so no comma, CR or LF stands among them. The read is then the planned read, with its values, place, record
// counted and bytes left, without a cursor or per-field steps; it returns
// true. Otherwise it changes nothing and returns false, and the planned
// read takes the record. A watcher, the console and plans without words
// always take the planned read.
bool readRecordAtOnce(InputConnection& unit, const ReadPlan& plan,
                      std::span<const FormattedItem> items, FormattedReadBuffers& buffers);

// The planned read of a tower record whose fields commas end, taken at
// once: the record lies whole in the unit's buffer, from its first byte,
// with a comma among its first plainword::kKindColumns columns; its fields
// are cut within those columns as the planned read cuts them (each at its
// width, at a comma, which goes with it, or at the end of the record's
// data, after which the fields find no characters); and every field so
// cut is, after its leading blanks, at most eight characters in the plain
// form of one word (perhaps a minus, then digits with at most one point;
// an integer field may be empty). The read is then the planned read, with
// its values, place, record counted and bytes left; it returns true.
// Otherwise it changes nothing and returns false, and the planned read
// takes the record. A watcher, the console and plans without cutAtOnce
// always take the planned read.
bool readCommaRecordAtOnce(InputConnection& unit, const ReadPlan& plan,
                           std::span<const FormattedItem> items, FormattedReadBuffers& buffers);

// The fields of a plan with words from a record's columns, all converted
// into the items, or false with the items as they were. window holds the
// record skip bytes in, and kKindColumns bytes where the plan has kinds;
// the words read only the record's columns.
bool valuesAtOnce(const char* window, unsigned skip, const ReadPlan& plan,
                  std::span<const FormattedItem> items);

// The fields of a plan with cutAtOnce from the data of a record the cursor
// has taken whole (up to its CR or LF), cut and converted as
// readCommaRecordAtOnce cuts and converts those of a record in the unit's
// buffer: true with the values in the items and the last field's columns
// as the planned read keeps them, or false with the items as they were.
bool commaFieldsAtOnce(const ReadPlan& plan, std::string_view record,
                       std::span<const FormattedItem> items, std::int64_t& firstColumn,
                       std::int64_t& lastColumn);
