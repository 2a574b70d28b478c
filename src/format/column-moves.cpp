// Composing column moves, so that a group of them repeated any number of
// times costs no more than a few passes.
#include "format/column-moves.h"

#include <algorithm>

namespace {

// First f, then g.
MoveFunction thenMoves(const MoveFunction& f, const MoveFunction& g) {
  MoveFunction r;
  r.moves = f.moves || g.moves;
  const std::int64_t lo = f.lo + g.shift;
  const std::int64_t hi = f.hi + g.shift;
  if (hi <= g.lo || lo >= g.hi) {
    r.lo = r.hi = hi <= g.lo ? g.lo : g.hi;
    return r;
  }
  r.shift = std::clamp(f.shift + g.shift, -kFarColumn - 1, kFarColumn + 1);
  r.lo = std::max(lo, g.lo);
  r.hi = std::min(hi, g.hi);
  return r;
}

MoveFunction repeatedMoves(MoveFunction f, std::int64_t times) {
  MoveFunction all;
  for (; times > 0; times >>= 1) {
    if (times & 1) all = thenMoves(all, f);
    f = thenMoves(f, f);
  }
  return all;
}

// One pass over the elements of the group whose "(" stands at open.
MoveFunction onePass(const PreparedFormat& format, std::size_t open) {
  MoveFunction f;
  const std::size_t close = format.elements[open].close;
  for (std::size_t i = open + 1; i < close; ++i) {
    const Element& e = format.elements[i];
    if (e.edit == Edit::Open) {
      f = thenMoves(f, groupMoves(format, i, e.repeat));
      i = e.close;
    } else {
      f = thenMoves(f, moveOf(e));
    }
  }
  return f;
}

}  // namespace

MoveFunction moveOf(const Element& e) {
  MoveFunction f;
  const std::int64_t n = e.width;
  switch (e.edit) {
    case Edit::T:
      f.lo = f.hi = n == 0 ? kFarColumn : n - 1;
      break;
    case Edit::TL:
      f.shift = -n;
      break;
    case Edit::X:
    case Edit::TR:
      f.shift = n;
      break;
    default:
      return f;
  }
  f.moves = true;
  return f;
}

MoveFunction groupMoves(const PreparedFormat& format, std::size_t open, std::int64_t passes) {
  return repeatedMoves(onePass(format, open), passes);
}
