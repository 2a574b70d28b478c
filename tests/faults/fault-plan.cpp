// Reading and consulting the fault plan of the test build.
#include "faults/fault-plan.h"

#include <cerrno>
#include <charconv>

namespace {

struct ErrnoName {
  std::string_view name;
  int value;
};

// The errors a file system or the heap can give this program's calls.
constexpr ErrnoName kErrnoNames[] = {
    {"EACCES", EACCES}, {"EBADF", EBADF},   {"EDQUOT", EDQUOT}, {"EEXIST", EEXIST},
    {"EFBIG", EFBIG},   {"EINTR", EINTR},   {"EINVAL", EINVAL}, {"EIO", EIO},
    {"EISDIR", EISDIR}, {"EMFILE", EMFILE}, {"ENFILE", ENFILE}, {"ENOENT", ENOENT},
    {"ENOMEM", ENOMEM}, {"ENOSPC", ENOSPC}, {"ENOTDIR", ENOTDIR}, {"ENOTTY", ENOTTY},
    {"EPERM", EPERM},   {"EPIPE", EPIPE},   {"EROFS", EROFS},   {"ETXTBSY", ETXTBSY},
};

bool kindOfName(std::string_view name, CallKind& kind) {
  for (std::size_t i = 0; i < kCallKindNames.size(); ++i) {
    if (kCallKindNames[i] == name) {
      kind = static_cast<CallKind>(i);
      return true;
    }
  }
  return false;
}

bool parseRule(std::string_view text, FaultRule& rule, std::string& problem) {
  std::size_t first = text.find(':');
  std::size_t second = first == text.npos ? text.npos : text.find(':', first + 1);
  if (second == text.npos) {
    problem = "a rule needs kind:k:what: " + std::string(text);
    return false;
  }
  std::string_view kind = text.substr(0, first);
  std::string_view count = text.substr(first + 1, second - first - 1);
  std::string_view what = text.substr(second + 1);
  if (!kindOfName(kind, rule.kind)) {
    problem = "no such call kind: " + std::string(kind);
    return false;
  }
  rule.onward = !count.empty() && count.back() == '+';
  if (rule.onward) count.remove_suffix(1);
  auto [end, ec] = std::from_chars(count.data(), count.data() + count.size(), rule.first);
  if (ec != std::errc() || end != count.data() + count.size() || rule.first < 1) {
    problem = "the call number must be 1 or more: " + std::string(text);
    return false;
  }
  if (what == "partial") {
    if (rule.kind != CallKind::Read && rule.kind != CallKind::Write) {
      problem = "only reads and writes can move part of their bytes: " + std::string(text);
      return false;
    }
    rule.partial = true;
    return true;
  }
  if (what == "fail") {
    rule.error = rule.kind == CallKind::Allocate ? ENOMEM : EIO;
    return true;
  }
  rule.error = errnoOfName(what);
  if (rule.error == 0) {
    int number = 0;
    auto [numberEnd, numberEc] = std::from_chars(what.data(), what.data() + what.size(), number);
    if (numberEc == std::errc() && numberEnd == what.data() + what.size() && number > 0)
      rule.error = number;
  }
  if (rule.error == 0) {
    problem = "no such error: " + std::string(what);
    return false;
  }
  return true;
}

}  // namespace

int errnoOfName(std::string_view name) {
  for (const auto& e : kErrnoNames)
    if (e.name == name) return e.value;
  return 0;
}

bool parseFaultPlan(std::string_view text, FaultPlan& plan, std::string& problem) {
  plan = FaultPlan{};
  if (text.empty()) return true;
  // Every piece between commas is a rule, an empty one after a last comma
  // included, so a plan cut short is refused rather than half obeyed.
  for (;;) {
    std::size_t comma = text.find(',');
    FaultRule rule;
    if (!parseRule(text.substr(0, comma), rule, problem)) return false;
    plan.rules.push_back(rule);
    if (comma == text.npos) return true;
    text = text.substr(comma + 1);
  }
}

FaultAction nextCall(FaultPlan& plan, CallKind kind) {
  long number = ++plan.calls[static_cast<std::size_t>(kind)];
  FaultAction action;
  // The first rule that covers the call decides it, so a one-off rule
  // written before an onward one can make an exception inside its range.
  for (const auto& rule : plan.rules) {
    if (rule.kind != kind) continue;
    if (number == rule.first || (rule.onward && number > rule.first)) {
      action.fail = !rule.partial;
      action.error = rule.error;
      action.partial = rule.partial;
      return action;
    }
  }
  return action;
}
