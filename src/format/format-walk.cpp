// The format walk over a prepared format: repeats, groups, reversion.
#include "format/format-walk.h"

namespace {

enum class Passed { On, Stopped, AtEnd };

// Carries out one element that is neither a data field nor the end of the
// format, nor (when finishing) a colon.
Passed passElement(const PreparedFormat& format, WalkState& walk, FormatSink& sink) {
  const Element& e = format.elements[walk.position];
  if (isModeControl(e.edit)) {
    // Sign control and the no-advance marks change nothing the walk keeps.
    if (e.edit == Edit::Scale) walk.scaleFactor = e.width;
    if (e.edit == Edit::BN || e.edit == Edit::BZ) walk.zeroBlanks = e.edit == Edit::BZ;
    ++walk.position;
    return Passed::On;
  }
  if (isMove(e.edit)) {
    ++walk.position;
    return sink.move(e) ? Passed::On : Passed::Stopped;
  }
  switch (e.edit) {
    case Edit::Open:
      // Nesting was checked when the format was prepared.
      walk.groups[static_cast<std::size_t>(walk.depth++)] = {walk.position, e.repeat - 1};
      ++walk.position;
      return Passed::On;
    case Edit::Close: {
      GroupPass& group = walk.groups[static_cast<std::size_t>(walk.depth - 1)];
      // A group of nothing but moves may be repeated a billion times, or
      // nested sixteen deep with fifteen passes each (15^16 passes of the
      // innermost): its passes are carried out at once, however few.
      if (group.passesLeft > 0 && onlyMoves(format, group.open) &&
          sink.repeatMoves(format, group.open, group.passesLeft)) {
        group.passesLeft = 0;
      }
      if (group.passesLeft > 0) {
        --group.passesLeft;
        walk.position = group.open + 1;
      } else {
        --walk.depth;
        ++walk.position;
      }
      return Passed::On;
    }
    case Edit::Slash:
      ++walk.position;
      return sink.slash() ? Passed::On : Passed::Stopped;
    case Edit::Colon:
      ++walk.position;
      return Passed::On;
    case Edit::Literal:
      ++walk.position;
      return sink.literal(literalText(format, e)) ? Passed::On : Passed::Stopped;
    case Edit::Fault:
      sink.fault(e.faultCode);
      return Passed::Stopped;
    default:
      return Passed::AtEnd;
  }
}

}  // namespace

bool onlyMoves(const PreparedFormat& format, std::size_t open) {
  const std::size_t close = format.elements[open].close;
  for (std::size_t i = open + 1; i < close; ++i) {
    const Edit edit = format.elements[i].edit;
    // A colon does nothing while items remain, and the group's close is
    // reached with no item left only if no colon stood in the pass.
    if (!isMove(edit) && !isModeControl(edit) && edit != Edit::Open && edit != Edit::Close &&
        edit != Edit::Colon)
      return false;
  }
  return true;
}

WalkState startWalk(bool zeroBlanks) {
  WalkState walk;
  walk.zeroBlanks = zeroBlanks;
  return walk;
}

WalkStep nextFieldElement(const PreparedFormat& format, WalkState& walk, FormatSink& sink) {
  for (;;) {
    const Element& e = format.elements[walk.position];
    if (isDataField(e.edit)) {
      walk.field = &e;
      walk.repeatLeft = e.repeat - 1;
      ++walk.position;
      return {WalkStop::Field, &e};
    }
    if (e.edit == Edit::End) {
      if (!format.canRevert) return {WalkStop::NoField, nullptr};
      if (!sink.revert()) return {WalkStop::Stopped, nullptr};
      walk.position = format.reversion;
      continue;
    }
    if (passElement(format, walk, sink) == Passed::Stopped) return {WalkStop::Stopped, nullptr};
  }
}

bool finishWalk(const PreparedFormat& format, WalkState& walk, FormatSink& sink) {
  if (walk.repeatLeft > 0) return true;
  for (;;) {
    const Element& e = format.elements[walk.position];
    if (isDataField(e.edit) || e.edit == Edit::Colon || e.edit == Edit::End) return true;
    if (passElement(format, walk, sink) == Passed::Stopped) return false;
  }
}
