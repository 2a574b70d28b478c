// The format walk: how a prepared format serves the items of one statement,
// shared by format-directed input and output.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "format/format.h"

struct GroupPass {
  std::size_t open;          // the group's "(" element
  std::int32_t passesLeft;   // passes still to come after the current one
};

// The walk state stays outside the prepared format: the same format serves
// every record, and each statement starts from a clean walk.
struct WalkState {
  std::size_t position{0};          // the next element
  const Element* field{nullptr};    // the current data field
  std::int32_t repeatLeft{0};       // items the current field still serves
  std::array<GroupPass, kDeepestGroup> groups;  // the first depth of them are open
  int depth{0};
  std::int32_t scaleFactor{0};      // kP
  bool zeroBlanks{false};           // BZ; BN (blanks ignored) otherwise
};

// What the walk meets between data fields. Input and output differ only
// here and in the field step. A false return stops the walk: the statement
// ends there (on input, the end of the file with the end branch set).
class FormatSink {
 public:
  virtual bool literal(std::string_view text) = 0;
  virtual bool slash() = 0;
  virtual bool move(const Element& move) = 0;  // X, T, TL, TR
  // The end of the format while items remain, with a format that can revert;
  // the walk then goes on at the reversion point.
  virtual bool revert() = 0;
  // A break of the notation. Expected to end the run; if it returns, the
  // walk stops.
  virtual void fault(IoError code) = 0;
  // The passes still to come of the group whose "(" stands at open, when
  // its elements are only moves, mode controls, colons and such groups.
  // They change nothing but where the next field starts, so a sink that can
  // carry out all of them at once does so and returns true; the walk then
  // closes the group. Otherwise the walk goes through them one by one.
  virtual bool repeatMoves(const PreparedFormat& format, std::size_t open, std::int32_t passes) {
    (void)format, (void)open, (void)passes;
    return false;
  }

 protected:
  ~FormatSink() = default;
};

enum class WalkStop {
  Field,    // a data field serves the item
  NoField,  // the format ended and cannot revert: the item has no field
  Stopped,  // the sink stopped the walk, or a fault was reached
};

struct WalkStep {
  WalkStop stop{WalkStop::Stopped};
  const Element* field{nullptr};  // set for WalkStop::Field
};

// Whether the elements of the complete group whose "(" stands at open are
// only moves, mode controls, colons and groups of them: no data field, "/",
// literal or fault.
bool onlyMoves(const PreparedFormat& format, std::size_t open);

// The start of a statement: first element, nothing pending, scale factor 0,
// blank control from the connection.
WalkState startWalk(bool zeroBlanks = false);

// Moves on to the data field that serves the next item, past whatever
// stands before it.
WalkStep nextFieldElement(const PreparedFormat& format, WalkState& walk, FormatSink& sink);

// The data field that serves the next item. A field with repeats left
// serves it again at once: most items of a record are served that way.
inline WalkStep nextField(const PreparedFormat& format, WalkState& walk, FormatSink& sink) {
  if (walk.repeatLeft > 0) {
    --walk.repeatLeft;
    return {WalkStop::Field, walk.field};
  }
  return nextFieldElement(format, walk, sink);
}

// After the last item: unless the current field still has repeats left, goes
// on through the elements up to the next data field, a colon or the end of
// the format (which then does not revert). Returns false if the sink stopped
// the walk or a fault was reached.
bool finishWalk(const PreparedFormat& format, WalkState& walk, FormatSink& sink);
