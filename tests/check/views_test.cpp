// The step-by-step view of an hour: the extended-precision terms stand
// before the quantities they divide, whatever else the trace holds.
#include "check/views.h"

#include <gtest/gtest.h>

// Feeds showTrace traces built by hand and compares the whole text, so nothing here depends on the
// hour's computation. Quantities and terms come in separate lists, and the view has to merge them:
// D_m goes before USTAR, D_h before THSTAR.
TEST(ShowTrace, TermsStandBeforeTheQuantitiesTheyDivide) {
  HourTrace trace;
  trace.reached = {{"X2", 1.5f}, {"USTAR", 0.25f}, {"THSTAR", -0.5f}, {"HO", 100.0f}};
  trace.terms = {{"D_m", 4.125}, {"D_h", 2.0625}};
  trace.result.HO = 100.0f;
  const HourRecord record{183, 13, {}};
  EXPECT_EQ(showTrace(trace, record, 7, "tower.met"),
            "hour day 183 hour 13, record 7 of tower.met\n"
            "  X2      1.5\n"
            "  D_m     4.125  (extended precision)\n"
            "  USTAR   0.25\n"
            "  D_h     2.0625  (extended precision)\n"
            "  THSTAR  -0.5\n"
            "  HO      100\n");
}

TEST(ShowTrace, TermsOfAnHourThatStopsAreStillShown) {
  HourTrace trace;
  trace.reached = {{"X2", 1.5f}};
  // USTAR was never reached, so D_m has no quantity to stand before and must still appear, ahead
  // of the line that names the stop.
  trace.terms = {{"D_m", 0.0}};
  trace.failed = true;
  trace.step = "USTAR = VK*U1/D_m";
  trace.report = {"M6103", "MATH", "floating-point error: divide by 0", 131};
  EXPECT_EQ(showTrace(trace, HourRecord{1, 2, {}}, 3, "-"),
            "hour day 1 hour 2, record 3 of -\n"
            "  X2      1.5\n"
            "  D_m     0  (extended precision)\n"
            "  stops at USTAR = VK*U1/D_m: run-time error M6103: MATH - floating-point error: "
            "divide by 0\n");
}
