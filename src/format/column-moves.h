// The column moves of format-directed input (X, T, TL, TR) as functions of
// the column where the next field would start, and their composition.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "format/format.h"

// Far past the end of any record: where T0 and runaway moves to the right
// end up. Small enough that adding one more width never overflows.
constexpr std::int64_t kFarColumn = std::int64_t{1} << 62;

// Where a run of moves puts the next field, as a function of the column p
// where it would start before them: min(hi, max(lo, p + shift)). Every move
// has this form and so has any sequence of them, so the passes of a group
// of moves, however many, are carried out at once by composing the passes.
// Columns lie in [0, kFarColumn]; the shift is held saturated just beyond
// that range, where it clamps the same way.
struct MoveFunction {
  std::int64_t shift{0};
  std::int64_t lo{0};
  std::int64_t hi{kFarColumn};
  bool moves{false};  // at least one move: the result is a pending move
};

inline std::int64_t applyMoves(const MoveFunction& f, std::int64_t p) {
  return std::min(f.hi, std::max(f.lo, p + f.shift));
}

// The move of one element; no move for an element that is none. T counts
// columns from 1, and T0 names no column: the next field starts past the
// record's end. TL stops at column 1.
MoveFunction moveOf(const Element& e);

// The passes of the group whose "(" stands at open, all of its elements
// moves, mode controls, colons or groups of those, carried out one after
// another.
MoveFunction groupMoves(const PreparedFormat& format, std::size_t open, std::int64_t passes);
