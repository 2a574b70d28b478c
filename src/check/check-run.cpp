// Checking a run: the program's connections, control data, tower reads and
// hourly computation in the program's order, with the record, field, item
// or assignment at which a report would end it.
#include "check/check-run.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include "check/causes.h"
#include "check/hour-steps.h"
#include "check/physics.h"
#include "check/views.h"
#include "driver/control.h"
#include "flux/hour.h"
#include "io/file-io.h"
#include "io/input-connection.h"
#include "io/platform.h"
#include "io/report.h"
#include "io/whole-file.h"
#include "write/shortest-real.h"

namespace {

// The names the program gives its input files; reports name them so even
// when the check reads files of other names.
constexpr const char* kControlName = kControlFileName;
constexpr const char* kTowerName = kTowerFileName;

enum class Stage { OpenControl, OpenTower, Control, Tower, Hour };

struct HourCounts {
  std::int64_t hours{0};
  std::int64_t unstable{0};
  float lowestHO{0.0f};
  float highestHO{0.0f};
  std::size_t cautionCount{0};
  std::vector<HourResult> cautions;  // the first of them
};

std::string real(float value) { return shortestReal(value); }

std::string trimmedFormatLine(const ControlData& control) {
  std::string line(control.FMTLINE.begin(), control.FMTLINE.end());
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

// The text of one line of a file, for showing where a failure stands.
std::string lineOf(const std::string& path, std::int64_t number) {
  std::string bytes, reason;
  if (number < 1 || !readWholeFile(path, bytes, reason)) return {};
  std::size_t start = 0;
  for (std::int64_t n = 1; n < number; ++n) {
    start = bytes.find('\n', start);
    if (start == std::string::npos) return {};
    ++start;
  }
  std::string line = bytes.substr(start, bytes.find('\n', start) - start);
  if (std::size_t cr = line.find('\r'); cr != std::string::npos) line.resize(cr);
  return line;
}

// A line shown to the user, control characters made visible.
std::string shown(std::string_view text) {
  std::string out;
  for (unsigned char c : text) out.push_back(c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c));
  return out;
}

// The line and under it a mark of the columns first to last (from 1).
std::string markedLine(std::string_view line, std::int64_t first, std::int64_t last) {
  std::string out = "    " + shown(line) + "\n    ";
  out.append(static_cast<std::size_t>(first - 1), ' ');
  out.append(static_cast<std::size_t>(last >= first ? last - first + 1 : 1), '^');
  return out + "\n";
}

std::string describeControl(const ControlData& control, ControlPart reached) {
  std::string out;
  if (reached > ControlPart::Heights)
    out += "  heights     Z0 " + real(control.Z0) + "  Z1 " + real(control.Z1) + "  Z2 " +
           real(control.Z2) + "  Z3 " + real(control.Z3) + "\n";
  if (reached > ControlPart::Slots) {
    out += "  slots      ";
    for (int k = 0; k < 7; ++k)
      out += " " + std::string(kSlotNames[k]) + " " + std::to_string(control.ICOL[static_cast<std::size_t>(k)]);
    out += "\n  MAXC        " + std::to_string(computeMAXC(control.ICOL)) + "\n";
  }
  if (reached > ControlPart::FormatLine)
    out += "  format line " + shown(trimmedFormatLine(control)) + "\n";
  return out;
}

// The hours above 400 W/m2 listed one by one up to this many, then counted.
constexpr std::size_t kCautionsListed = 20;

std::string describeHours(const HourCounts& counts) {
  std::string out = "  hours       " + std::to_string(counts.hours) + "\n";
  out += "  unstable    " + std::to_string(counts.unstable) + "\n";
  if (counts.hours > 0)
    out += "  HO          " + real(counts.lowestHO) + " to " + real(counts.highestHO) + " W/m2\n";
  out += "  HO above 400 W/m2: ";
  if (counts.cautionCount == 0) return out + "none\n";
  out += std::to_string(counts.cautionCount) + "\n";
  for (const HourResult& r : counts.cautions)
    out += "    day " + std::to_string(r.IDAY) + " hour " + std::to_string(r.IHOUR) + "  HO " +
           real(r.HO) + "\n";
  if (counts.cautionCount > counts.cautions.size())
    out += "    and " + std::to_string(counts.cautionCount - counts.cautions.size()) + " more\n";
  return out;
}

std::string describeFindings(const Findings& findings) {
  if (findings.total() == 0) return "warnings      none\n";
  std::string out = "warnings      " + std::to_string(findings.total()) + "\n";
  for (std::size_t k = 0; k < kFindingKinds; ++k) {
    const auto kind = static_cast<FindingKind>(k);
    if (std::size_t n = findings.count(kind)) {
      std::string name(kindName(kind));
      name.resize(std::max<std::size_t>(name.size() + 1, 15), ' ');
      out += "  " + name + std::to_string(n) + "\n";
    }
  }
  return out;
}

// The item a tower read was serving: IDAY, IHOUR or a value of the record,
// with the quantities whose slots name that value.
std::string itemName(std::size_t item, const ControlData& control) {
  if (item == 0) return "IDAY";
  if (item == 1) return "IHOUR";
  const std::int32_t position = static_cast<std::int32_t>(item - 1);
  std::string name = "V(" + std::to_string(position) + ")";
  std::string quantities;
  for (int k = 0; k < 7; ++k)
    if (control.ICOL[static_cast<std::size_t>(k)] == position)
      quantities += (quantities.empty() ? "" : ", ") + std::string(kSlotNames[k]);
  return name + (quantities.empty() ? ", named by no slot" : ", which is " + quantities);
}

// The walk goes on through the format after the last item; a fault met
// there belongs to no item.
std::string itemOf(std::size_t item, const TowerReader& reader, const ControlData& control) {
  if (item >= static_cast<std::size_t>(2 + reader.MAXC())) return "after the last item";
  return "item " + itemName(item, control);
}

std::string whereInControl(const InputConnection& unit, ControlPart part,
                           const ControlData& control, const RunReport& report,
                           const std::string& path) {
  static constexpr std::string_view kPartNames[] = {
      "the heights Z0 Z1 Z2 Z3", "the column slots ICOL", "the format line", ""};
  std::string out = "  where       " + path + ", reading " +
                    std::string(kPartNames[static_cast<int>(part)]);
  if (report.error == IoError::EndOfFile) {
    out += ": the file ends";
    out += unit.records > 0 ? " after line " + std::to_string(unit.records) : " before line 1";
    return out + "\n";
  }
  out += ", line " + std::to_string(unit.records) + "\n";
  if (report.error == IoError::BadColumnSlot)
    for (int k = 0; k < 7; ++k) {
      std::int32_t slot = control.ICOL[static_cast<std::size_t>(k)];
      if (slot < 1 || slot > 7)
        out += "  slot        ICOL(" + std::to_string(k + 1) + ") of " +
               std::string(kSlotNames[k]) + " is " + std::to_string(slot) + "\n";
    }
  std::string line = lineOf(path, unit.records);
  if (!line.empty()) out += "    " + shown(line) + "\n";
  return out;
}

// The record a failed tower read stands in: a read that fails before it
// takes its record stands before the next one.
std::int64_t failedRecord(const InputConnection& unit, const TowerReader& reader) {
  return reader.lastRead().place.inRecord ? unit.records : unit.records + 1;
}

std::string whereInTower(const InputConnection& unit, const TowerReader& reader,
                         const ControlData& control, const RunReport& report,
                         std::int64_t hour, const std::string& path) {
  const FormattedReadBuffers& read = reader.lastRead();
  const ReadPlace& place = read.place;
  const std::int64_t record = failedRecord(unit, reader);
  std::string out = "  where       " + path + ", hour " +
                    std::to_string(hour) + " of the data, record " + std::to_string(record) +
                    " (line " + std::to_string(record) + ")";
  if (isFormatFault(report.error)) {
    const Element& fault = reader.format().elements.back();
    const std::string line(control.FMTLINE.begin(), control.FMTLINE.end());
    const std::int64_t column = static_cast<std::int64_t>(fault.textStart) + 1;
    out += ", " + itemOf(place.item, reader, control) + "\n";
    out += "  format line breaks at ";
    out += column > static_cast<std::int64_t>(line.size()) ? "its end (after column 80)"
                                                           : "column " + std::to_string(column);
    out += ":\n" + markedLine(trimmedFormatLine(control), std::min<std::int64_t>(column, 81),
                              std::min<std::int64_t>(column, 81));
    return out;
  }
  out += ", " + itemOf(place.item, reader, control) + "\n";
  if (place.firstColumn > 0 && place.inRecord) {
    const std::string& text = read.record;
    const std::int64_t length = place.lastColumn - place.firstColumn + 1;
    std::string field = length > 0 ? text.substr(static_cast<std::size_t>(place.firstColumn - 1),
                                                 static_cast<std::size_t>(length))
                                   : std::string();
    out += "  field       columns " + std::to_string(place.firstColumn) + "-" +
           std::to_string(place.lastColumn) + ", text \"" + shown(field) + "\"\n";
    out += markedLine(text, place.firstColumn, place.lastColumn);
  } else if (place.inRecord) {
    out += "    " + shown(read.record) + "\n";
  }
  return out;
}

std::string whereInHour(const HourTrace& trace, const HourRecord& record, std::int64_t line,
                        std::int64_t hour, const std::string& path) {
  std::string out = "  where       day " + std::to_string(record.IDAY) + " hour " +
                    std::to_string(record.IHOUR) + ", hour " + std::to_string(hour) +
                    " of the data, record " + std::to_string(line) + " of " + path + "\n";
  out += "  step        ";
  out += trace.failed ? std::string(trace.step) : std::string("(not found again)");
  out += "\n  reached    ";
  std::size_t width = 13;
  for (const auto& [name, value] : trace.reached) {
    std::string entry = " " + std::string(name) + " " + real(value);
    if (width + entry.size() > 78) {
      out += "\n             ";
      width = 13;
    }
    out += entry;
    width += entry.size();
  }
  return out + "\n";
}

// The report as the run would write it, each line indented.
std::string reportLines(const RunReport& report) {
  const std::string text = reportText(report);
  std::string out;
  for (std::size_t at = text.find_first_not_of("\r\n"); at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    out += "    " + text.substr(at, end - at) + "\n";
    at = end + 2;
  }
  return out;
}

// The column of the control file at which the free-form reader stopped,
// or 0 when it cannot be told: the connection's buffer holds the whole file
// from its start only when the file fits into one block.
std::int64_t stoppedColumn(const InputConnection& unit, const std::string& bytes) {
  if (bytes.size() > unit.buffer.size() || unit.position == 0 || unit.position > bytes.size())
    return 0;
  const std::string_view read(bytes.data(), unit.position);
  std::size_t lineStart = read.find_last_of('\n', read.size() - 2);
  lineStart = lineStart == std::string_view::npos ? 0 : lineStart + 1;
  std::size_t end = read.size();
  while (end > lineStart && (read[end - 1] == '\n' || read[end - 1] == '\r')) --end;
  return static_cast<std::int64_t>(end - lineStart);
}

// The number of real fields the format gives before it would revert.
std::int64_t realFields(const PreparedFormat& format) {
  std::vector<std::int64_t> groups{1};
  std::vector<std::int64_t> counted{0};
  for (const Element& e : format.elements) {
    if (e.edit == Edit::Open) {
      groups.push_back(e.repeat);
      counted.push_back(0);
    } else if (e.edit == Edit::Close && groups.size() > 1) {
      const std::int64_t inner = counted.back() * groups.back();
      groups.pop_back();
      counted.pop_back();
      counted.back() = std::min<std::int64_t>(counted.back() + inner, 1000);
    } else if (e.edit == Edit::F || e.edit == Edit::E || e.edit == Edit::D ||
               e.edit == Edit::G) {
      counted.back() = std::min<std::int64_t>(counted.back() + e.repeat, 1000);
    } else if (e.edit == Edit::End || e.edit == Edit::Fault) {
      break;
    }
  }
  return counted.front();
}

bool holdsLetter(std::string_view text) {
  for (unsigned char c : text)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  return false;
}

// Where the first report stands in the files as given, and the notes that
// name a likely cause beside it.
struct ErrorPlace {
  std::string file;
  std::int64_t line{0};    // 0 when it cannot be told
  std::int64_t column{0};  // 0 when there is none
  std::string step;        // for an arithmetic failure: " at" and the assignment
  std::vector<PlacedFinding> notes;  // for the standard error
  std::string notesShown;            // the same notes in the account

  void note(const std::string& noteFile, std::int64_t noteLine, std::int64_t noteColumn,
            const std::string& message) {
    notes.push_back({noteFile, noteLine, noteColumn, "note", "", message});
    notesShown += "  note        " + message + "\n";
  }
};

// A report while the control file is read: the column where the free-form
// reader stopped, or the slot that names no position.
void placeControlFault(ErrorPlace& at, const InputConnection& unit, ControlPart part,
                       const ControlData& control, const RunReport& report,
                       const std::string& path, const std::string& bytes) {
  at.file = path;
  if (report.error != IoError::EndOfFile) {
    at.line = unit.records;
    at.column = stoppedColumn(unit, bytes);
  }
  const std::vector<ValuePlace> heights = freeFormPlaces(bytes, 1, 4);
  const std::int64_t slotLine = heights.size() == 4 ? heights.back().line + 1 : 0;
  const std::vector<ValuePlace> slots =
      slotLine > 0 ? freeFormPlaces(bytes, slotLine, 7) : std::vector<ValuePlace>{};
  if (report.error == IoError::BadColumnSlot) {
    for (std::size_t k = 0; k < slots.size(); ++k)
      if (control.ICOL[k] < 1 || control.ICOL[k] > 7) {
        at.line = slots[k].line;
        at.column = slots[k].column;
        break;
      }
  }
  if (bytes.starts_with("\xEF\xBB\xBF"))
    at.note(path, 1, 1,
            "the file starts with a byte-order mark (EF BB BF), which the program reads as "
            "characters of the first value");
  if (part == ControlPart::Slots && report.error != IoError::BadColumnSlot && slotLine > 0) {
    std::size_t onFirst = 0;
    for (const ValuePlace& v : slots) onFirst += v.line == slotLine;
    if (onFirst == 6)
      at.note(path, slotLine, 0,
              "six column slots where seven are needed: the reader goes on to the next line "
              "for the seventh");
  }
}

// A report while a tower record is read: the field of the record, or the
// break in the format line of the control file.
void placeTowerFault(ErrorPlace& at, const InputConnection& unit, const TowerReader& reader,
                     const RunReport& report, const CheckPaths& paths,
                     std::int64_t formatLine, bool causeTold) {
  const ReadPlace& place = reader.lastRead().place;
  if (isFormatFault(report.error)) {
    at.file = paths.control;
    at.line = formatLine;
    at.column = static_cast<std::int64_t>(reader.format().elements.back().textStart) + 1;
  } else {
    at.file = paths.tower;
    at.line = failedRecord(unit, reader);
    if (place.inRecord && place.firstColumn > 0) at.column = place.firstColumn;
  }
  if (at.line == 1 && place.inRecord && startsWithByteOrderMark(reader.lastRead().record))
    at.note(paths.tower, 1, 1,
            "the file starts with a byte-order mark (EF BB BF), which the program reads as "
            "characters of the first field");
  else if (at.line == 1 && place.inRecord && isNumberTextError(report.error) && !causeTold &&
           holdsLetter(reader.lastRead().record))
    at.note(paths.tower, 1, 1,
            "the first line looks like a header line of column names; the program reads every "
            "line as an hour of data");
  const std::int64_t reals = realFields(reader.format());
  if ((report.error == IoError::RealFieldExpected ||
       report.error == IoError::IntegerFieldExpected) &&
      reals < reader.MAXC())
    at.note(paths.control, formatLine, 0,
            "the format line has " + std::to_string(reals) + " real fields where MAXC " +
                std::to_string(reader.MAXC()) + " needs " + std::to_string(reader.MAXC()) +
                ": the read goes back into the format for the others");
}

// An unstable hour with both winds 0, a calm: with equal winds the program
// takes the shear as U1/Z1, and that is 0.
void noteCalm(ErrorPlace& at, const HourTrace& trace, const HourRecord& record,
              const ControlData& control, const std::vector<FieldSeen>& fields) {
  const std::size_t U1 = static_cast<std::size_t>(control.ICOL[1]);
  const std::size_t U2 = static_cast<std::size_t>(control.ICOL[4]);
  if (!trace.failed || trace.report.code != "M6103" || U1 < 1 || U1 > 7 || U2 < 1 ||
      U2 > 7 || record.V[U1 - 1] != 0.0f || record.V[U2 - 1] != 0.0f ||
      trace.step.find("U2 equals U1") == std::string_view::npos)
    return;
  const std::int64_t column = U1 + 1 < fields.size() ? fields[U1 + 1].column : 0;
  at.note(at.file, at.line, column,
          "U1 and U2 are both 0, a calm, in an unstable hour (TH2 below TH1): with equal winds "
          "the program takes the wind shear as U1/Z1, which is 0 here, and divides by it");
}

// Lines that end with CR alone, told at the first of them with the number
// of records the program reads from the whole file.
void tellLoneCRs(const LineEndScan& scan, const std::string& file, Findings& findings) {
  if (scan.loneCRs() == 0) return;
  const std::int64_t records = scan.records();
  findings.add(file, {FindingKind::LineEnd, scan.firstLine(), scan.firstColumn(),
                      std::to_string(scan.loneCRs()) +
                          (scan.loneCRs() == 1 ? " line ends" : " lines end") +
                          " with CR alone, as old Mac tools write them: the program ends a "
                          "record only at LF and reads the whole file as " +
                          std::to_string(records) + (records == 1 ? " record" : " records")});
}

// The line ends of a file read in blocks; nothing when it cannot be read,
// which the program's own open then reports. Only a regular file is read
// twice: the data of a pipe would be gone for the program's reader.
LineEndScan scanFile(const std::string& path) {
  LineEndScan scan;
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(path, ignored)) return scan;
  if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
    char block[1 << 16];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, in)) > 0;)
      scan.feed(std::string_view(block, n));
    std::fclose(in);
  }
  return scan;
}

// A directory given for a file: the program's report says only that access
// is not allowed.
void noteDirectory(ErrorPlace& at, const std::string& path, const char* name) {
  std::error_code ignored;
  if (!std::filesystem::is_directory(path, ignored)) return;
  const std::string inside = (std::filesystem::path(path) / name).string();
  at.note(path, 0, 0,
          path + " is a directory, not a file" +
              (std::filesystem::is_regular_file(inside, ignored)
                   ? ": name the file in it, as " + inside
                   : std::string(": name the file to read")));
}

}  // namespace

CheckOutcome checkRun(const CheckPaths& paths, const PlausibleRanges& ranges,
                      const CheckViews& views) {
  CheckOutcome outcome;
  InputConnection controlUnit, towerUnit;
  ControlData control;
  ControlPart part = ControlPart::Heights;
  HourCounts counts;
  HourRecord record;
  const RunConstants constants = makeRunConstants();
  Stage stage = Stage::OpenControl;
  std::vector<RunReport> reports;
  std::string where;
  std::unique_ptr<TowerReader> reader;
  Findings findings;
  std::unique_ptr<TowerQuality> quality;
  std::unique_ptr<TowerPhysics> physics;
  std::int64_t formatLine = 0;
  ErrorPlace at;
  std::string controlBytes, unused;
  readWholeFile(paths.control, controlBytes, unused);
  const bool towerFromInput = paths.towerFromStandardInput;
  // The tower data from the standard input are read through a handle of
  // their own on it, read as a file from where the input stands, whatever
  // it is (a pipe, a socket, a file). It is taken before any file is
  // opened: with the standard input closed, the control file would get its
  // number and be read as the tower data.
  platform::Handle towerInput = platform::kNoHandle;
  const int towerInputError =
      towerFromInput ? platform::duplicateHandle(platform::kStandardInput, towerInput) : 0;
  bool traced = false;
  {
    LineEndScan controlEnds;
    controlEnds.feed(controlBytes);
    tellLoneCRs(controlEnds, paths.control, findings);
  }
  // The tower data from the standard input are read once, by the program's
  // reader; only a named regular file is scanned for its line ends.
  if (!towerFromInput) tellLoneCRs(scanFile(paths.tower), paths.tower, findings);

  try {
    connectInputFile(controlUnit, paths.control.c_str());
    controlUnit.name = kControlName;
    stage = Stage::OpenTower;
    if (!towerFromInput) {
      connectInputFile(towerUnit, paths.tower.c_str());
    } else if (towerInputError != 0) {
      raiseIoFailure(openFailureNumber(towerInputError), StatementKind::Open, kTowerName);
    } else {
      connectInputHandle(towerUnit, kTowerName, towerInput);
      towerInput = platform::kNoHandle;
    }
    towerUnit.name = kTowerName;
    stage = Stage::Control;
    readControlData(controlUnit, control, &part);
    formatLine = controlUnit.records;
    checkHeights(control, ranges, controlBytes, paths.control, findings);
    reader = std::make_unique<TowerReader>(towerUnit, control);
    quality = std::make_unique<TowerQuality>(control, ranges, towerUnit, paths.tower, findings);
    reader->watchFields(quality.get());
    physics = std::make_unique<TowerPhysics>(control, ranges, paths.tower, findings);
    // The terms of the control data kept from hour to hour, as the run
    // keeps them.
    ControlTerms terms;
    for (;;) {
      stage = Stage::Tower;
      quality->startRead();
      if (!reader->readTowerRecord(record)) break;
      quality->hourRead(record);
      const std::int64_t line = quality->fields()[0].line;
      if (line >= views.firstRecord && line <= views.lastRecord)
        outcome.views += showRecord(record, control, reader->MAXC(), quality->fields(),
                                    quality->recordText(), line);
      if (views.traceWanted && !traced && record.IDAY == views.IDAY &&
          record.IHOUR == views.IHOUR) {
        traced = true;
        outcome.views +=
            showTrace(traceHour(constants, control, record), record, line, paths.tower);
      }
      stage = Stage::Hour;
      UnstableHour unstable;
      unstable.RI = std::numeric_limits<float>::quiet_NaN();
      const HourResult result = computeHour(constants, control, terms, record, &unstable);
      ++counts.hours;
      if (!std::isnan(unstable.RI)) ++counts.unstable;
      if (counts.hours == 1 || result.HO < counts.lowestHO) counts.lowestHO = result.HO;
      if (counts.hours == 1 || result.HO > counts.highestHO) counts.highestHO = result.HO;
      if (needsCaution(result) && counts.cautionCount++ < kCautionsListed)
        counts.cautions.push_back(result);
      physics->hourRead(quality->hourSeen(), line, &result);
    }
  } catch (RunReport& report) {
    switch (stage) {
      case Stage::OpenControl:
        report.where = std::string("OPEN(") + kControlName + ")";
        where = "  where       opening " + paths.control + " as " + kControlName + "\n";
        at.file = paths.control;
        noteDirectory(at, paths.control, kControlName);
        break;
      case Stage::OpenTower:
        report.where = std::string("OPEN(") + kTowerName + ")";
        where = "  where       opening " + paths.tower + " as " + kTowerName + "\n";
        at.file = paths.tower;
        noteDirectory(at, paths.tower, kTowerName);
        break;
      case Stage::Control:
        where = whereInControl(controlUnit, part, control, report, paths.control);
        placeControlFault(at, controlUnit, part, control, report, paths.control, controlBytes);
        break;
      case Stage::Tower:
        if (reader) {
          where = whereInTower(towerUnit, *reader, control, report, counts.hours + 1,
                               paths.tower);
          const ReadPlace& place = reader->lastRead().place;
          if (place.inRecord && !isFormatFault(report.error))
            quality->readFailed(reader->lastRead().record, failedRecord(towerUnit, *reader),
                                place.firstColumn > 0 ? place.lastColumn : 0);
          placeTowerFault(at, towerUnit, *reader, report, paths, formatLine,
                          quality->causeTold());
        }
        break;
      case Stage::Hour: {
        const HourTrace trace = traceHour(constants, control, record);
        where = whereInHour(trace, record, towerUnit.records, counts.hours + 1, paths.tower);
        at.file = paths.tower;
        at.line = towerUnit.records;
        if (trace.failed) at.step = " at " + std::string(trace.step);
        noteCalm(at, trace, record, control, quality->fields());
        physics->hourRead(quality->hourSeen(), at.line, nullptr);
        break;
      }
    }
    reports.push_back(report);
  }
  // Not handed to the tower's unit: the control file was refused first.
  if (towerInput != platform::kNoHandle) platform::closeHandle(towerInput);
  if (quality) quality->finish();
  if (physics) physics->finish();
  // The program closes its input files in the order of connection at every
  // end; a failing close is a report of its own.
  for (InputConnection* unit : {&controlUnit, &towerUnit}) {
    try {
      closeInput(*unit);
    } catch (const RunReport& report) {
      reports.push_back(report);
    }
  }

  if (views.lastRecord >= views.firstRecord && views.lastRecord > towerUnit.records) {
    const std::int64_t first = std::max(views.firstRecord, towerUnit.records + 1);
    outcome.views += (first == views.lastRecord ? "record " + std::to_string(first)
                                                : "records " + std::to_string(first) + "-" +
                                                      std::to_string(views.lastRecord)) +
                     (!reports.empty() ? ": not reached, the run stops before"
                      : towerUnit.records == 1
                          ? ": past the end of the tower data, which hold 1 record"
                          : ": past the end of the tower data, which hold " +
                                std::to_string(towerUnit.records) + " records") +
                     "\n";
  }
  if (views.traceWanted && !traced)
    outcome.views += "hour day " + std::to_string(views.IDAY) + " hour " +
                     std::to_string(views.IHOUR) + ": not among the hours read\n";
  outcome.placed = findings.placed();
  outcome.warnings = findings.total();
  if (!reports.empty()) {
    if (at.file.empty()) at.file = paths.tower;
    outcome.placed.push_back({at.file, at.line, at.column, "error", reports.front().code,
                              reportLine(reports.front()) + at.step});
    outcome.placed.insert(outcome.placed.end(), at.notes.begin(), at.notes.end());
  }
  outcome.findings = placedLines(outcome.placed);

  std::string& out = outcome.text;
  out += "control file  " + paths.control + "\n";
  const ControlPart shownParts = stage == Stage::Control ? part
                                 : stage >= Stage::Tower  ? ControlPart::Done
                                                          : ControlPart::Heights;
  out += describeControl(control, shownParts);
  if (stage >= Stage::Tower) {
    out += "tower data    " + paths.tower + "\n";
    out += describeHours(counts);
  }
  out += describeFindings(findings);
  if (reports.empty()) {
    out += "the run would end normally, exit status 0\n";
    outcome.normalEnd = true;
    return outcome;
  }
  const RunReport& first = reports.front();
  int status = first.exitStatus;
  for (const RunReport& r : reports)
    if (&r != &first) status = 1;
  out += "the run would end with exit status " + std::to_string(status) + " and the report\n";
  for (const RunReport& r : reports) out += reportLines(r);
  out += where + at.notesShown;
  return outcome;
}
