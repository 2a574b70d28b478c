// Reading fault plans and deciding each counted call by them.
#include "faults/fault-plan.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

struct PlanCase {
  std::string text;
  bool accepted;
  std::string problem;  // the start of the complaint when refused
};

const PlanCase kPlanCases[] = {
    {"", true, ""},
    {"write:3:ENOSPC", true, ""},
    {"write:3:ENOSPC,read:1:EIO,write:2:partial,new:40:fail", true, ""},
    {"close:2+:28", true, ""},
    {"write", false, "a rule needs kind:k:what"},
    {"write:3", false, "a rule needs kind:k:what"},
    {"flush:1:EIO", false, "no such call kind: flush"},
    {"write:0:EIO", false, "the call number must be 1 or more"},
    {"write:x:EIO", false, "the call number must be 1 or more"},
    {"write:2++:EIO", false, "the call number must be 1 or more"},
    {"write:1:ENOPE", false, "no such error: ENOPE"},
    {"write:1:-5", false, "no such error: -5"},
    {"open:1:partial", false, "only reads and writes can move part"},
    {"write:1:EIO,", false, "a rule needs kind:k:what"},
};

TEST(FaultPlan, ReadsRulesAndRefusesFaultyText) {
  for (const auto& c : kPlanCases) {
    SCOPED_TRACE(c.text);
    FaultPlan plan;
    std::string problem;
    EXPECT_EQ(parseFaultPlan(c.text, plan, problem), c.accepted);
    EXPECT_EQ(problem.substr(0, c.problem.size()), c.problem);
  }
}

TEST(FaultPlan, RuleFields) {
  FaultPlan plan;
  std::string problem;
  ASSERT_TRUE(parseFaultPlan("cut:2+:EROFS,read:4:partial,new:7:fail,close:1:fail", plan, problem));
  ASSERT_EQ(plan.rules.size(), 4u);
  EXPECT_EQ(plan.rules[0].kind, CallKind::Cut);
  EXPECT_EQ(plan.rules[0].first, 2);
  EXPECT_TRUE(plan.rules[0].onward);
  EXPECT_EQ(plan.rules[0].error, EROFS);
  EXPECT_TRUE(plan.rules[1].partial);
  EXPECT_EQ(plan.rules[1].error, 0);
  EXPECT_EQ(plan.rules[2].error, ENOMEM);  // "fail" of an allocation
  EXPECT_EQ(plan.rules[3].error, EIO);     // "fail" of any other call
}

// Each row: a plan, the kinds called in turn, and what each call does
// ("-" goes through, "p" moves part of its bytes, else the errno given).
struct CallCase {
  std::string plan;
  std::vector<CallKind> calls;
  std::vector<int> expected;  // 0 goes through, -1 partial, else the errno
};

const CallCase kCallCases[] = {
    {"", {CallKind::Write, CallKind::Read}, {0, 0}},
    {"write:2:ENOSPC",
     {CallKind::Write, CallKind::Read, CallKind::Write, CallKind::Write},
     {0, 0, ENOSPC, 0}},
    {"write:2+:ENOSPC",
     {CallKind::Write, CallKind::Write, CallKind::Write, CallKind::Write},
     {0, ENOSPC, ENOSPC, ENOSPC}},
    // A one-off rule before an onward one decides its call.
    {"write:3:partial,write:3+:ENOSPC",
     {CallKind::Write, CallKind::Write, CallKind::Write, CallKind::Write},
     {0, 0, -1, ENOSPC}},
    // Kinds are counted apart.
    {"read:1:EIO,open:2:EMFILE",
     {CallKind::Open, CallKind::Read, CallKind::Open, CallKind::Read},
     {0, EIO, EMFILE, 0}},
    {"new:2:fail", {CallKind::Allocate, CallKind::Allocate, CallKind::Allocate}, {0, ENOMEM, 0}},
};

TEST(FaultPlan, DecidesTheCountedCalls) {
  for (const auto& c : kCallCases) {
    SCOPED_TRACE(c.plan);
    FaultPlan plan;
    std::string problem;
    ASSERT_TRUE(parseFaultPlan(c.plan, plan, problem)) << problem;
    for (std::size_t i = 0; i < c.calls.size(); ++i) {
      SCOPED_TRACE(i);
      FaultAction action = nextCall(plan, c.calls[i]);
      int got = action.partial ? -1 : action.fail ? action.error : 0;
      EXPECT_EQ(got, c.expected[i]);
    }
  }
}

}  // namespace
