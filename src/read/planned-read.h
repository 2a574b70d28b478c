// The planned read: a read whose format holds nothing but numeric fields,
// moves and modes that leave a field's characters as they are, planned once
// and then followed record by record without the walk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "format/format.h"
#include "io/input-connection.h"
#include "read/plain-word.h"
#include "read/read-formatted.h"

// The plan of a read whose format, up to the fields its items need, holds
// nothing but numeric fields of the items' kinds, moves and the modes that
// leave a field's characters as they are: the field that serves each item
// with the moves and the scale factor that precede it. Such a read needs no
// walk; every other read takes the walk, which alone meets groups, "/",
// literals, faults, reversion, blank mode BZ and the errors of a field of
// the wrong kind.
struct PlannedField {
  std::size_t element{0};           // the data field in the prepared format
  std::int32_t scaleFactor{0};      // kP in force for this field
  std::uint32_t firstMove{0};       // its moves: moves[firstMove, firstMove + moveCount)
  std::uint32_t moveCount{0};
  bool integer{false};              // an I field for an integer item, else a real field
  std::int32_t width{0};            // the field's w
  std::int32_t decimals{0};         // its d
};

struct ReadPlan {
  std::vector<PlannedField> fields;  // one per item
  std::vector<Element> moves;        // X, T, TL, TR, in the order the walk meets them
  bool withoutMoves{true};           // no field has a move before it
  std::int64_t columns{0};           // the sum of the fields' widths
  // One per field when every field, of one to eight characters, can be
  // read as a word of eight bytes within the plan's columns (see
  // readRecordAtOnce); empty otherwise.
  std::vector<plainword::ColumnField> words;
  // With words, where the kinds of the record's columns serve every field
  // (see plainword::judgeKinds): one per field, and where they lie.
  std::vector<plainword::KindsField> kinds;
  plainword::ColumnLayout layout;
  // Every field of a plan without moves can be cut from a record's first
  // columns at once, commas included (see readCommaRecordAtOnce).
  bool cutAtOnce{false};
};

// Plans the read of items of these kinds (the pointers themselves do not
// matter) through format. False when the read needs the walk.
bool planRead(const PreparedFormat& format, std::span<const FormattedItem> items, ReadPlan& plan);

// A record read at once keeps its values aside until every field has
// converted; plans of more fields take the planned read.
inline constexpr std::size_t kWordsAtOnce = 16;

// The same read as readFormatted with the same format, items and buffers:
// the same values, reports, places and records taken, following a plan that
// planRead made for this format and items of these kinds.
int readFormatted(InputConnection& unit, const PreparedFormat& format, const ReadPlan& plan,
                  std::span<const FormattedItem> items, bool endBranch,
                  FormattedReadBuffers& buffers);
