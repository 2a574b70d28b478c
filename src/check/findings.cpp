// The warning lines of a check.
#include "check/findings.h"

namespace {

constexpr std::string_view kKindNames[kFindingKinds] = {
    "empty-field", "short-record", "empty-record", "run-on",       "hour-range",
    "day-range",   "gap",          "duplicate",    "step-back",    "temperature",
    "celsius",     "wind",         "height",       "missing-value", "swapped",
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
  const auto k = static_cast<std::size_t>(finding.kind);
  if (counts_[k]++ == 0) files_[k] = std::string(file);
  if (counts_[k] <= kShownPerKind) shown_.push_back({std::string(file), std::move(finding)});
}

std::size_t Findings::total() const {
  std::size_t all = 0;
  for (std::size_t n : counts_) all += n;
  return all;
}

std::vector<PlacedFinding> Findings::placed() const {
  std::vector<PlacedFinding> out;
  for (const Shown& s : shown_)
    out.push_back({s.file, s.finding.line, s.finding.column, "warning",
                   std::string(kindName(s.finding.kind)), s.finding.message});
  for (std::size_t k = 0; k < kFindingKinds; ++k)
    if (counts_[k] > kShownPerKind)
      out.push_back({files_[k], 0, 0, "warning", std::string(kKindNames[k]),
                     "\u2026 and " + std::to_string(counts_[k] - kShownPerKind) +
                         " more such lines"});
  return out;
}
