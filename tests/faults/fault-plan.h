// The fault plan of the test build: which call of each kind of operating-
// system request fails, and how, and the count of calls made so far.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

// The kinds of request the test build can make fail. "new" is an allocation
// of the program's own storage; the others are the platform calls.
enum class CallKind { Exists, Open, Create, Read, Write, Cut, Close, Terminal, Allocate };

constexpr std::array<std::string_view, 9> kCallKindNames = {
    "exists", "open", "create", "read", "write", "cut", "close", "terminal", "new"};

struct FaultRule {
  CallKind kind{CallKind::Write};
  long first{1};        // the first call of its kind that fails, counted from 1
  bool onward{false};   // every later call of the kind fails too
  int error{0};         // the errno given; 0 with partial
  bool partial{false};  // the call moves only part of its bytes, without error
};

// What one call is to do.
struct FaultAction {
  bool fail{false};     // refuse with error
  int error{0};
  bool partial{false};  // move only the first half of the bytes
};

struct FaultPlan {
  std::vector<FaultRule> rules;
  std::array<long, kCallKindNames.size()> calls{};  // made so far, per kind
};

// Reads a plan such as "write:3:ENOSPC,read:1:EIO,write:2:partial,
// write:5+:ENOSPC,new:40:fail". Each rule is kind:k:what, k counted from 1
// and followed by "+" when every later call fails as well; what is an errno
// name, an errno number, "partial" (read and write only) or "fail" (the
// kind's own failure: EIO, for "new" an exhausted heap). An empty text is
// the empty plan. On a fault in the text, returns false and says what it is.
bool parseFaultPlan(std::string_view text, FaultPlan& plan, std::string& problem);

// Counts one call of the kind and returns what it is to do. Allocates
// nothing, so that the allocator itself may ask.
FaultAction nextCall(FaultPlan& plan, CallKind kind);

// The errno of a name such as "ENOSPC", or 0 for a name it does not know.
int errnoOfName(std::string_view name);
