// The records and the hour a user asked to see.
#include "check/views.h"

#include <cstdio>

#include "write/shortest-real.h"

namespace {

// Pads but never cuts: text already at the width or beyond comes back whole, so a long value moves
// the rest of its row to the right instead of losing digits.
std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

// The term that divides each of these quantities.
std::string_view termBefore(std::string_view quantity) {
  if (quantity == "USTAR") return "D_m";
  if (quantity == "THSTAR") return "D_h";
  // Empty for other names, which showTrace takes to mean that no term goes before the quantity.
  return {};
}

std::string extended(double value) {
  char text[48];
  // 17 significant digits are enough to tell any two doubles apart.
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

}  // namespace

std::string showRecord(const HourRecord& record, const ControlData& control, std::int32_t MAXC,
                       const std::vector<FieldSeen>& fields, const std::string& recordText,
                       std::int64_t line) {
  std::string out = "record " + std::to_string(line) + ": " + recordText + "\n";
  // MAXC must lie in 0 to 7, as TowerReader::MAXC() does, because item - 2 indexes V.
  for (std::size_t item = 0; item < static_cast<std::size_t>(2 + MAXC); ++item) {
    const std::string value = item == 0   ? std::to_string(record.IDAY)
                              : item == 1 ? std::to_string(record.IHOUR)
                                          : shortestReal(record.V[item - 2]);
    std::string name = item < 2 ? itemQuantity(item, control)
                                : "V(" + std::to_string(item - 1) + ")";
    // Item 4 has the name "V(3)" and, say, the quantity "V(3) (T2)": from character 5 on that
    // leaves "(T2)", then "T2".
    std::string fed = item < 2 ? "" : itemQuantity(item, control).substr(name.size() + 1);
    if (fed.size() > 2) fed = fed.substr(1, fed.size() - 2);  // without its parentheses
    std::string where;
    // Column 0 means the item had no field, so its place stays blank; the line is named only where
    // the field came from another record.
    if (item < fields.size() && fields[item].column > 0) {
      const FieldSeen& f = fields[item];
      where = (f.line != line ? "line " + std::to_string(f.line) + " " : "") + "columns " +
              std::to_string(f.column) + "-" + std::to_string(f.lastColumn) + " \"" + f.text +
              "\"";
    }
    std::string row = "  " + padded(name, 7) + padded(value, 12) + padded(where, 26) + fed;
    row.erase(row.find_last_not_of(' ') + 1);
    out += row + "\n";
  }
  return out;
}

std::string showTrace(const HourTrace& trace, const HourRecord& record, std::int64_t line,
                      const std::string& file) {
  std::string out = "hour day " + std::to_string(record.IDAY) + " hour " +
                    std::to_string(record.IHOUR) + ", record " + std::to_string(line) + " of " +
                    file + "\n";
  std::size_t nextTerm = 0;
  // Stops at the first term that does not match, so with D_m and D_h waiting, USTAR lets out D_m
  // alone. An empty name lets out all that remain.
  auto termsUpTo = [&](std::string_view name) {
    // Terms are shown in their order; each waits for the quantity it divides.
    while (nextTerm < trace.terms.size() &&
           (name.empty() || trace.terms[nextTerm].first == termBefore(name))) {
      out += "  " + padded(std::string(trace.terms[nextTerm].first), 8) +
             extended(trace.terms[nextTerm].second) + "  (extended precision)\n";
      ++nextTerm;
    }
  };
  for (const auto& [name, value] : trace.reached) {
    if (!termBefore(name).empty()) termsUpTo(name);
    out += "  " + padded(std::string(name), 8) + shortestReal(value) + "\n";
  }
  // An hour that stopped between computing a term and storing its quantity still has that term
  // waiting.
  termsUpTo({});
  if (trace.failed) {
    out += "  stops at " + std::string(trace.step) + ": run-time error " + trace.report.code +
           (trace.report.where.empty() ? "" : ": " + trace.report.where) + " - " +
           trace.report.message + "\n";
  } else if (trace.result.HO == 0.0f && trace.reached.size() <= 15) {
    // A zero HO alone does not bring this note: a trace of more than 15 quantities goes without
    // it.
    out += "  stable or neutral (TH2 is not below TH1): HO is 0\n";
  }
  return out;
}
