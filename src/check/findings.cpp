// The warning lines of a check.
#include "check/findings.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// Indexed by the enumerator's value, so the order must match FindingKind exactly. A kind added
// there needs its name at the same place here and a higher kFindingKinds; a name left out at the
// end would compile and print as empty.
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

std::string placedLine(const PlacedFinding& finding) {
  std::string out(finding.file);
  if (finding.line > 0) {
    out += ":" + std::to_string(finding.line);
    if (finding.column > 0) out += ":" + std::to_string(finding.column);
  }
  out += ": " + finding.severity + ": " + finding.message;
  if (finding.severity == "warning") out += " [" + finding.kind + "]";
  return out + "\n";
}

std::string placedLines(const std::vector<PlacedFinding>& findings) {
  std::string out;
  for (const PlacedFinding& f : findings) out += placedLine(f);
  return out;
}

void Findings::add(std::string_view file, Finding finding) {
  // Taken before the finding is moved from below.
  const auto k = static_cast<std::size_t>(finding.kind);
  // The count before this finding decides: the first of a kind fixes the file that the "more" line
  // in placed() will name, also after a withdraw.
  if (counts_[k]++ == 0) files_[k] = std::string(file);
  // The count now includes this finding, so the tenth is still kept and the eleventh is only
  // counted.
  if (counts_[k] <= kShownPerKind) shown_.push_back({std::string(file), std::move(finding)});
}

std::size_t Findings::total() const {
  std::size_t all = 0;
  for (std::size_t n : counts_) all += n;
  return all;
}

void Findings::withdraw(FindingKind kind) {
  const auto k = static_cast<std::size_t>(kind);
  // With the count at zero, placed() writes no "more" line for the kind, and a later add() starts
  // afresh.
  counts_[k] = 0;
  std::erase_if(shown_, [kind](const Shown& s) { return s.finding.kind == kind; });
}

std::vector<PlacedFinding> Findings::placed() const {
  // Some findings wait for the hours after their own (a spike needs its
  // next hour, a stuck reading its last), and some are found at the end:
  // they are shown where they stand.
  std::vector<std::string> files;
  // A file's rank is its place among the names met so far, so shown_ must be walked in the order
  // found.
  auto fileOrder = [&files](const std::string& file) {
    auto at = std::find(files.begin(), files.end(), file);
    if (at == files.end()) at = files.insert(files.end(), file);
    return at - files.begin();
  };
  auto line = [](const Shown& s) {
    return s.finding.line > 0 ? s.finding.line : std::numeric_limits<std::int64_t>::max();
  };
  std::vector<std::pair<std::ptrdiff_t, std::size_t>> order;
  for (std::size_t i = 0; i < shown_.size(); ++i) order.emplace_back(fileOrder(shown_[i].file), i);
  // Stable, so that findings on one line stay in the order found.
  std::stable_sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first
                              : line(shown_[a.second]) < line(shown_[b.second]);
  });
  std::vector<PlacedFinding> out;
  out.reserve(order.size());
  for (const auto& [file, i] : order) {
    const Shown& s = shown_[i];
    out.push_back({s.file, s.finding.line, s.finding.column, "warning",
                   std::string(kindName(s.finding.kind)), s.finding.message});
  }
  // Twelve gaps give ten lines above and here "… and 2 more such lines".
  for (std::size_t k = 0; k < kFindingKinds; ++k)
    if (counts_[k] > kShownPerKind)
      out.push_back({files_[k], 0, 0, "warning", std::string(kKindNames[k]),
                     "\u2026 and " + std::to_string(counts_[k] - kShownPerKind) +
                         " more such lines"});
  return out;
}
