// The format walk, step by step, through a sink that records what it meets.
#include "format/format-walk.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "format/describe-element.h"
#include "format/format.h"

namespace {

// Runs format texts through nextField() and finishWalk() and compares the steps met with an
// expected line. The sink notes what the walk reports through it, and walk() adds the fields
// handed back and how the walk ended, so both land in one trace in the order they happened. The
// later tests call the walk directly to look at its state between fields, or to have the sink stop
// it.
std::string number(std::int32_t n) { return std::to_string(n); }

// Literals reach the sink as text through literal(), so the fields and moves described here need
// no format behind them.
const PreparedFormat kNoLiterals;
std::string describe(const Element& e) { return describeElement(kNoLiterals, e); }

// Each step that may stop the walk returns true here, so a trace ends for the format's own reasons
// and not the sink's.
class RecordingSink : public FormatSink {
 public:
  std::string steps;
  void add(const std::string& step) {
    // The blank goes between steps only, which lets a whole trace be compared as one exact string.
    if (!steps.empty()) steps += ' ';
    steps += step;
  }
  bool literal(std::string_view text) override {
    add("'" + std::string(text) + "'");
    return true;
  }
  bool slash() override {
    add("/");
    return true;
  }
  bool move(const Element& e) override {
    add(describe(e));
    return true;
  }
  bool revert() override {
    add("revert");
    return true;
  }
  void fault(IoError code) override { add("fault " + number(static_cast<int>(code))); }
};

// Serves `items` items, then finishes the walk, recording every step.
std::string walk(std::string_view text, int items) {
  PreparedFormat format = prepareFormat(text);
  WalkState state = startWalk();
  RecordingSink sink;
  for (int i = 0; i < items; ++i) {
    WalkStep step = nextField(format, state, sink);
    if (step.stop == WalkStop::NoField) sink.add("no field");
    // After a fault or a missing field the walk is not finished, so such a trace lacks "done".
    if (step.stop != WalkStop::Field) return sink.steps;
    sink.add(describe(*step.field));
  }
  // Finishing can itself meet a fault: "(2I3,7F6.2" with 9 items has served every field before
  // 6988 appears, and then ends without "done".
  if (finishWalk(format, state, sink)) sink.add("done");
  return sink.steps;
}

// The items are the number of fields asked for; the steps also show what finishing passes after
// the last one.
struct WalkCase {
  std::string_view format;
  int items;
  std::string_view steps;
};

// Finishing goes on to the next data field, a colon or the end. In "(I3,:,'x')" with 2 items the
// colon is passed while an item is waiting, so 'x' appears once; after the second I3 the colon
// ends the walk and 'x' is not repeated.
constexpr WalkCase kRepeatAndReversion[] = {
    {"(2I3,7F6.2)", 9, "I3 I3 F6.2 F6.2 F6.2 F6.2 F6.2 F6.2 F6.2 done"},
    // A field with repeats left ends the walk at once.
    {"(2I3,7F6.2)", 5, "I3 I3 F6.2 F6.2 F6.2 done"},
    {"(2I3,F8.2)", 4, "I3 I3 F8.2 revert I3 done"},
    {"(I3)", 3, "I3 revert I3 revert I3 done"},
    // Reversion goes to the last group opened directly inside the outer
    // parentheses, and opens it again with its repeat count.
    {"(2I3/(F8.2))", 5, "I3 I3 / F8.2 revert F8.2 revert F8.2 done"},
    {"(I1,2(I2,1X),F4.1)", 6, "I1 I2 1X I2 1X F4.1 revert I2 1X I2 1X done"},
    {"(I1,2(I2,3(I3)),I4)", 9, "I1 I2 I3 I3 I3 I2 I3 I3 I3 done"},
    {"(I1,(I2,(I3)),I4)", 6, "I1 I2 I3 I4 revert I2 I3 done"},
    // A format whose reversion part holds no data field cannot revert.
    {"(I3,(2X))", 2, "I3 2X no field"},
    {"('a')", 1, "'a' no field"},
    {"()", 1, "no field"},
    {"(2I3,7F6.2,:/)", 9, "I3 I3 F6.2 F6.2 F6.2 F6.2 F6.2 F6.2 F6.2 done"},
    {"(2I3,7F6.2/)", 9, "I3 I3 F6.2 F6.2 F6.2 F6.2 F6.2 F6.2 F6.2 / done"},
    {"(I3,:,'x')", 2, "I3 'x' revert I3 done"},
    {"(I3,'a',2X,I3,'b',I3)", 2, "I3 'a' 2X I3 'b' done"},
};

TEST(FormatWalk, RepeatsGroupsAndReversion) {
  for (const auto& c : kRepeatAndReversion) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(walk(c.format, c.items), c.steps);
  }
}

// A fault counts as reached when finishing runs into it: "(I3,Q)" faults with 1 item, while
// "(I3,I3,Q)" stops at the second I3 and is done.
constexpr WalkCase kFaultsWhenReached[] = {
    {"(2I3,7F6.2", 9, "I3 I3 F6.2 F6.2 F6.2 F6.2 F6.2 F6.2 F6.2 fault 6988"},
    {"(2I3,7F6.2", 7, "I3 I3 F6.2 F6.2 F6.2 F6.2 F6.2 done"},
    {"(2I3,7F6.2,'END')", 9, "I3 I3 F6.2 F6.2 F6.2 F6.2 F6.2 F6.2 F6.2 'END' done"},
    {"(I3,Q)", 2, "I3 fault 6989"},
    {"(I3,Q)", 1, "I3 fault 6989"},
    {"(I3,I3,Q)", 1, "I3 done"},
    {"2I3,7F6.2)", 1, "fault 6981"},
    {"(3(I2,Q))", 2, "I2 fault 6989"},
};

TEST(FormatWalk, FaultsAreMetOnlyWhenReached) {
  for (const auto& c : kFaultsWhenReached) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(walk(c.format, c.items), c.steps);
  }
}

// Modes stay in the walk state; only the moves reach the sink.
constexpr WalkCase kModesAndMoves[] = {
    {"(3P,BZ,F6.2,SP,$)", 1, "F6.2 done"},
    {"(-2PF6.2,BN,SS,\\)", 1, "F6.2 done"},
    {"(TR5,TL2,T1,I3,10X)", 1, "TR5 TL2 T1 I3 10X done"},
};

TEST(FormatWalk, MovesReachTheSinkModesDoNot) {
  for (const auto& c : kModesAndMoves) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(walk(c.format, c.items), c.steps);
  }
}

TEST(FormatWalk, KeepsScaleFactorAndBlankModeInItsState) {
  PreparedFormat format = prepareFormat("(I1,-3P,BZ,SP,I2,BN,0P,SS,I3)");
  WalkState state = startWalk();
  RecordingSink sink;
  nextField(format, state, sink);
  // I1 stands before the first mode, so these are still the values from startWalk().
  EXPECT_EQ(state.scaleFactor, 0);
  EXPECT_FALSE(state.zeroBlanks);
  // On its way to I2 this call passes -3P and BZ, so a field comes back with its modes already in
  // force.
  nextField(format, state, sink);
  EXPECT_EQ(state.scaleFactor, -3);
  EXPECT_TRUE(state.zeroBlanks);
  nextField(format, state, sink);
  // 0P is a real change: taken as "no scale given", it would leave the factor at -3.
  EXPECT_EQ(state.scaleFactor, 0);
  EXPECT_FALSE(state.zeroBlanks);
}

// A sink that stops the walk at its n-th record step, as the end of the
// file does on input.
class StoppingSink : public RecordingSink {
 public:
  // The step is recorded first; the false return then tells the walk to stop.
  bool slash() override {
    RecordingSink::slash();
    return false;
  }
  bool revert() override {
    RecordingSink::revert();
    return false;
  }
};

TEST(FormatWalk, SinkCanStopTheWalk) {
  PreparedFormat format = prepareFormat("(I3/I3)");
  WalkState state = startWalk();
  StoppingSink sink;
  EXPECT_EQ(nextField(format, state, sink).stop, WalkStop::Field);
  // The slash comes before the second I3, so that field is not handed back.
  EXPECT_EQ(nextField(format, state, sink).stop, WalkStop::Stopped);
  format = prepareFormat("(I3)");
  // The state follows one pass through one format, so a new format starts with a new state.
  state = startWalk();
  EXPECT_EQ(nextField(format, state, sink).stop, WalkStop::Field);
  // The only field is used up, so this call has to revert, which the sink refuses.
  EXPECT_EQ(nextField(format, state, sink).stop, WalkStop::Stopped);
  format = prepareFormat("(I3/)");
  state = startWalk();
  EXPECT_EQ(nextField(format, state, sink).stop, WalkStop::Field);
  // No field is wanted any more, yet the trailing slash is still carried out, and its refusal
  // makes finishing fail.
  EXPECT_FALSE(finishWalk(format, state, sink));
}

// The outer pair is not counted in the depth: nested(1) is "((I3))".
std::string nested(int depth) {
  return "(" + std::string(static_cast<std::size_t>(depth), '(') + "I3" +
         std::string(static_cast<std::size_t>(depth), ')') + ")";
}

TEST(FormatWalk, SixteenNestedGroupsWalkAndSeventeenFault) {
  // The second item reverts to the outermost of the sixteen groups and must open all of them
  // again.
  EXPECT_EQ(walk(nested(16), 2), "I3 revert I3 done");
  // The fault stands at the seventeenth opening, ahead of I3, so no field is served.
  EXPECT_EQ(walk(nested(17), 1), "fault 6986");
}

}  // namespace
