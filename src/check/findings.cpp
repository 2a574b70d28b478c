// The warning lines of a check.
#include "check/findings.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {

constexpr std::string_view kKindNames[kFindingKinds] = {
    "empty-field", "short-record", "empty-record", "run-on",       "hour-range",
    "day-range",   "gap",          "duplicate",    "step-back",    "temperature",
    "celsius",     "wind",         "height",       "missing-value", "swapped",
    "spike",       "stuck",        "wind-order",   "wind-ratio",   "surface-air",
    "lapse",       "heat-flux",    "line-end",     "tab",          "comment",
    "radix",       "decimal-comma", "long-record", "fahrenheit",
};

}  // namespace

std::string_view kindName(FindingKind kind) {
  return kKindNames[static_cast<std::size_t>(kind)];
}

std::string placedLine(std::string_view file, std::int64_t line, std::int64_t column,
                       std::string_view severity, std::string_view message) {
  std::string out(file);
  if (line > 0) {
    out += ":" + std::to_string(line);
    if (column > 0) out += ":" + std::to_string(column);
  }
  out += ": ";
  out += severity;
  out += ": ";
  out += message;
  return out + "\n";
}

void Findings::add(std::string_view file, Finding finding) {
  const auto k = static_cast<std::size_t>(finding.kind);
  if (counts_[k]++ == 0) files_[k] = std::string(file);
  if (counts_[k] <= kShownPerKind) shown_.push_back({std::string(file), std::move(finding)});
}

std::size_t Findings::total() const {
  std::size_t all = 0;
  for (std::size_t n : counts_) all += n;
  return all;
}

void Findings::withdraw(FindingKind kind) {
  const auto k = static_cast<std::size_t>(kind);
  counts_[k] = 0;
  std::erase_if(shown_, [kind](const PlacedFinding& s) { return s.finding.kind == kind; });
}

std::vector<PlacedFinding> Findings::ordered() const {
  // Some findings wait for the hours after their own (a spike needs its
  // next hour, a stuck reading its last), and some are found at the end:
  // they are shown where they stand.
  std::vector<std::string> files;
  auto fileOrder = [&files](const std::string& file) {
    auto at = std::find(files.begin(), files.end(), file);
    if (at == files.end()) at = files.insert(files.end(), file);
    return at - files.begin();
  };
  auto line = [](const PlacedFinding& s) {
    return s.finding.line > 0 ? s.finding.line : std::numeric_limits<std::int64_t>::max();
  };
  std::vector<std::pair<std::ptrdiff_t, std::size_t>> order;
  for (std::size_t i = 0; i < shown_.size(); ++i) order.emplace_back(fileOrder(shown_[i].file), i);
  std::stable_sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first
                              : line(shown_[a.second]) < line(shown_[b.second]);
  });
  std::vector<PlacedFinding> out;
  out.reserve(order.size());
  for (const auto& [file, i] : order) out.push_back(shown_[i]);
  return out;
}

std::string Findings::lines() const {
  std::string out;
  for (const PlacedFinding& s : ordered())
    out += placedLine(s.file, s.finding.line, s.finding.column, "warning",
                      s.finding.message + " [" + std::string(kindName(s.finding.kind)) + "]");
  for (std::size_t k = 0; k < kFindingKinds; ++k)
    if (counts_[k] > kShownPerKind)
      out += placedLine(files_[k], 0, 0, "warning",
                        "\u2026 and " + std::to_string(counts_[k] - kShownPerKind) +
                            " more such lines [" + std::string(kKindNames[k]) + "]");
  return out;
}
