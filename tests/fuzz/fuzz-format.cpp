// Fuzz target: format preparation, and the walk over arbitrary pairs of a
// format line and tower records.
//
// Input: byte 0 gives MAXC (0 to 7), bytes 1 and 2 a filler length; the
// rest is a file whose first record is the format line, read through A80,
// and whose further records are tower records read through that line.
//
// Invariants:
// - preparing never fails: its elements end with End or Fault, a Fault
//   carries a format error number, literals lie inside the literal text,
//   groups nest at most 16 deep and close before End, and the reversion
//   point and canRevert agree with the elements;
// - without literals, the case of the letters and the blanks and tabs of
//   the text do not change the prepared format, and neither does anything
//   after its final ")";
// - FMTLINE holds the first 80 characters of the first record, up to its CR
//   or LF, then blanks;
// - each tower read returns 0 or -1, or raises one report of the format
//   read, for READ(TOWER.MET), worded as tabled; a format error is the one
//   its prepared format holds; after a read that returns 0 the unit stands
//   at the start of a record;
// - the outcome of every read (status, values, report, the bytes left) is
//   the same wherever the data falls in the 1024-byte blocks, and the same
//   whether one prepared format and one set of buffers serve every read or
//   each read prepares its own, and whether a group of nothing but moves
//   is passed r times or written out as r groups;
// - a read that follows the plan of its format (when one is made) is the
//   walked read: the same status, values, report, place of the field in
//   the record, records counted and bytes left;
// - the one-pass conversions of plain fields, given each line of the input
//   as a field, take only what the full rules take, with the same value;
//   every short field of a line, read as a word (or two) with the line
//   around it, converts as the same field does character by character.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "format/format.h"
#include "fuzz-support.h"
#include "io/input-connection.h"
#include "io/report.h"
#include "read/number-text.h"
#include "read/read-at-once.h"
#include "read/read-formatted.h"

namespace {

constexpr std::initializer_list<int> kReadNumbers = {
    6980, 6981, 6982, 6983, 6984, 6985, 6986, 6987, 6988, 6989, 6990, 6991,
    6509, 6207, 6206, 6510, 6100, 6101, 6302, 6303, 6102, 6103, 6104, 6500, 6408, 6700};
constexpr int kReads = 4;

void checkPrepared(const PreparedFormat& f, std::string_view text) {
  const std::string shown = "format <" + std::string(text) + ">";
  fuzz::require(!f.elements.empty(), "a prepared format has elements", shown);
  const Element& last = f.elements.back();
  fuzz::require(last.edit == Edit::End || last.edit == Edit::Fault,
                "a prepared format ends with End or Fault", shown);
  int depth = 0;
  for (std::size_t i = 0; i < f.elements.size(); ++i) {
    const Element& e = f.elements[i];
    const bool isLast = i + 1 == f.elements.size();
    fuzz::require((e.edit == Edit::End || e.edit == Edit::Fault) == isLast,
                  "End or Fault only at the end", shown);
    if (e.edit == Edit::Fault) {
      const int number = static_cast<int>(e.faultCode);
      fuzz::require(number >= 6980 && number <= 6991, "fault number", shown);
      fuzz::require(e.textStart <= text.size(), "a fault stands inside the text", shown);
    }
    if (e.edit == Edit::Literal)
      fuzz::require(std::size_t{e.textStart} + e.textLength <= f.text.size(),
                    "literal inside the literal text", shown);
    if (isDataField(e.edit) || e.edit == Edit::Open)
      fuzz::require(e.repeat >= 1, "repeat count of at least 1", shown);
    if (e.edit == Edit::Open) fuzz::require(++depth <= 16, "at most 16 nested groups", shown);
    if (e.edit == Edit::Close) fuzz::require(--depth >= 0, "a group closes once", shown);
  }
  if (last.edit == Edit::End) fuzz::require(depth == 0, "every group closed before End", shown);
  fuzz::require(f.reversion < f.elements.size(), "reversion point inside the format", shown);
  if (last.edit == Edit::End) {
    bool field = false;
    for (std::size_t i = f.reversion; i < f.elements.size(); ++i)
      field = field || isDataField(f.elements[i].edit);
    fuzz::require(field == f.canRevert, "canRevert says whether a field follows reversion",
                  shown);
  }
}

bool samePrepared(const PreparedFormat& a, const PreparedFormat& b) {
  if (a.elements.size() != b.elements.size() || a.text != b.text ||
      a.reversion != b.reversion || a.canRevert != b.canRevert)
    return false;
  for (std::size_t i = 0; i < a.elements.size(); ++i) {
    const Element& x = a.elements[i];
    const Element& y = b.elements[i];
    if (x.edit != y.edit || x.repeat != y.repeat || x.width != y.width || x.digits != y.digits ||
        x.exponent != y.exponent || x.widthGiven != y.widthGiven ||
        x.digitsGiven != y.digitsGiven || x.exponentGiven != y.exponentGiven ||
        x.textLength != y.textLength || x.faultCode != y.faultCode)
      return false;
    // A fault records where in the text the break stands, which blanks move.
    if (x.edit != Edit::Fault && x.textStart != y.textStart)
      return false;
  }
  return true;
}

void checkNotation(std::string_view text, const PreparedFormat& prepared) {
  if (text.find_first_of("'Hh") != std::string_view::npos) return;
  std::string upper(text), lower(text), packed;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (char c : text)
    if (c != ' ' && c != '\t') packed += c;
  const std::string shown = "format <" + std::string(text) + ">";
  fuzz::require(samePrepared(prepared, prepareFormat(upper)), "letters in either case", shown);
  fuzz::require(samePrepared(prepared, prepareFormat(lower)), "letters in either case", shown);
  fuzz::require(samePrepared(prepared, prepareFormat(packed)), "blanks and tabs ignored", shown);
  if (prepared.elements.back().edit == Edit::End) {
    std::string longer(text);
    longer += ")(Q'\"";
    fuzz::require(samePrepared(prepared, prepareFormat(longer)),
                  "nothing after the final parenthesis counts", shown);
  }
}

struct ReadOutcome {
  int status{0};
  std::string code;
  std::array<std::uint32_t, 9> bits{};
  // Kept by reads that share one set of buffers.
  ReadPlace place;
  std::int64_t records{0};
};

// PlannedInFull follows the plan without its words, so that every record
// takes the planned read's field steps rather than being read at once.
enum class ReadMode { Fresh, Shared, Unrolled, Planned, PlannedInFull };

struct RunOutcome {
  std::string line;
  std::vector<ReadOutcome> reads;
  std::string rest;
};

std::uint32_t bitsOf(float f) {
  std::uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

// The prepared format with its first group of nothing but moves, repeated
// r times, written out as r groups of one pass each: the walk must give the
// same reads whether it carries out the passes of such a group at once or
// one after another. Empty when the format has no such group. The group at
// the reversion point is left as it is: there its count matters again.
std::optional<PreparedFormat> unrolledMoves(const PreparedFormat& f) {
  auto isMoveOrMode = [](Edit e) {
    switch (e) {
      case Edit::X: case Edit::T: case Edit::TL: case Edit::TR: case Edit::Scale:
      case Edit::BN: case Edit::BZ: case Edit::SS: case Edit::SP: case Edit::Dollar:
      case Edit::Backslash: case Edit::Open: case Edit::Close:
        return true;
      default:
        return false;
    }
  };
  for (std::size_t open = 0; open < f.elements.size(); ++open) {
    const Element& group = f.elements[open];
    if (group.edit != Edit::Open || group.repeat < 2 || group.repeat > 40 || open == f.reversion)
      continue;
    std::size_t close = open + 1;
    int depth = 1;
    bool onlyMoves = true;
    for (; close < f.elements.size(); ++close) {
      const Edit e = f.elements[close].edit;
      if (e == Edit::Open) ++depth;
      if (e == Edit::Close && --depth == 0) break;
      onlyMoves = onlyMoves && isMoveOrMode(e);
    }
    if (close == f.elements.size() || !onlyMoves) continue;
    PreparedFormat u = f;
    u.elements.assign(f.elements.begin(), f.elements.begin() + static_cast<std::ptrdiff_t>(open));
    Element single = group;
    single.repeat = 1;
    for (int pass = 0; pass < group.repeat; ++pass) {
      u.elements.push_back(single);
      u.elements.insert(u.elements.end(), f.elements.begin() + static_cast<std::ptrdiff_t>(open + 1),
                        f.elements.begin() + static_cast<std::ptrdiff_t>(close + 1));
    }
    u.elements.insert(u.elements.end(), f.elements.begin() + static_cast<std::ptrdiff_t>(close + 1),
                      f.elements.end());
    if (f.reversion > open) u.reversion += (u.elements.size() - f.elements.size());
    // The groups now stand elsewhere: each "(" is given the place of its
    // own ")" again, as the preparation gives it. Left as copied, a group
    // would end at the place its original ended, and the walk would carry
    // out passes over the wrong elements, without end.
    std::vector<std::size_t> opens;
    for (std::size_t i = 0; i < u.elements.size(); ++i) {
      if (u.elements[i].edit == Edit::Open) {
        opens.push_back(i);
      } else if (u.elements[i].edit == Edit::Close && !opens.empty()) {
        u.elements[opens.back()].close = static_cast<std::uint32_t>(i);
        opens.pop_back();
      }
    }
    return u;
  }
  return std::nullopt;
}

RunOutcome readAll(InputConnection& unit, int MAXC, ReadMode mode, const std::string& data) {
  const bool shared = mode != ReadMode::Fresh;
  RunOutcome outcome;
  std::array<char, 80> FMTLINE;
  FMTLINE.fill('?');
  const FormattedItem lineItem = std::span<char>(FMTLINE);
  try {
    readFormatted(unit, fixedFormatA80(), std::span<const FormattedItem>(&lineItem, 1), false);
  } catch (const RunReport& report) {
    fuzz::requireIoReport(report, {6501, 6500}, "READ(TOWER.MET)");
    outcome.line = report.code;
    return outcome;
  }
  outcome.line.assign(FMTLINE.data(), FMTLINE.size());
  const std::string_view text(FMTLINE.data(), FMTLINE.size());
  PreparedFormat once = prepareFormat(text);
  if (mode == ReadMode::Unrolled) {
    std::optional<PreparedFormat> unrolled = unrolledMoves(once);
    if (!unrolled) return outcome;
    once = std::move(*unrolled);
  }
  if (!shared) {
    checkPrepared(once, text);
    checkNotation(text, once);
  }
  FormattedReadBuffers buffers;
  const std::string bytes = fuzz::delivered(data);
  ReadPlan plan;
  for (int r = 0; r < kReads; ++r) {
    std::int32_t IDAY = -77, IHOUR = -77;
    std::array<float, 7> V;
    V.fill(-77.0f);
    std::vector<FormattedItem> items{&IDAY, &IHOUR};
    for (int i = 0; i < MAXC; ++i) items.emplace_back(&V[static_cast<std::size_t>(i)]);
    const bool planned = mode == ReadMode::Planned || mode == ReadMode::PlannedInFull;
    if (planned && r == 0) {
      if (!planRead(once, items, plan)) return outcome;
      if (mode == ReadMode::PlannedInFull) {
        plan.words.clear();
        plan.cutAtOnce = false;
      }
    }
    ReadOutcome read;
    try {
      if (planned) {
        read.status = readFormatted(unit, once, plan, items, true, buffers);
      } else if (shared) {
        read.status = readFormatted(unit, once, items, true, buffers);
      } else {
        read.status = readFormatted(unit, prepareFormat(text), items, true);
      }
      fuzz::require(read.status == 0 || read.status == -1, "read status 0 or -1");
    } catch (const RunReport& report) {
      const int number = fuzz::requireIoReport(report, kReadNumbers, "READ(TOWER.MET)");
      if (number >= 6980 && number <= 6991) {
        fuzz::require(once.elements.back().edit == Edit::Fault &&
                          static_cast<int>(once.elements.back().faultCode) == number,
                      "a format error is the one the prepared format holds", report.code);
      }
      read.code = report.code;
    }
    read.bits[0] = static_cast<std::uint32_t>(IDAY);
    read.bits[1] = static_cast<std::uint32_t>(IHOUR);
    for (std::size_t i = 0; i < 7; ++i) read.bits[i + 2] = bitsOf(V[i]);
    read.place = buffers.place;
    read.records = unit.records;
    outcome.reads.push_back(read);
    if (!read.code.empty() || read.status != 0) break;
  }
  try {
    for (int c; (c = nextByte(unit)) != kEndOfFile;) outcome.rest += static_cast<char>(c);
  } catch (const RunReport& report) {
    fuzz::requireIoReport(report, {6501, 6500}, "READ(TOWER.MET)");
    outcome.rest += "<" + report.code + ">";
  }
  if (!outcome.reads.empty() && outcome.reads.back().code.empty() &&
      outcome.reads.back().status == 0) {
    const std::size_t used = bytes.size() - outcome.rest.size();
    fuzz::require(outcome.rest.size() <= bytes.size() && bytes.substr(used) == outcome.rest,
                  "the bytes left are the end of the file");
    fuzz::require(used == 0 || bytes[used - 1] == '\n', "a read ends on a record boundary");
  }
  return outcome;
}

// Every field of up to seventeen characters that the line holds, converted
// with the line as its record (read as words of eight bytes where it fits,
// or as two), is what the character by character conversion makes of the
// field alone; the two words of a field of nine to sixteen, looked at word
// by word and sixteen bytes at a time, take only what that conversion
// takes, with its value, and decline alike.
void checkFieldsByWord(std::string_view record, int decimals, int scale) {
  for (std::size_t at = 0; at < record.size() && at < 40; ++at) {
    for (std::size_t n = 1; n <= 17 && at + n <= record.size(); ++n) {
      const std::string_view field = record.substr(at, n);
      const std::string shown = "field <" + std::string(field) + "> of <" +
                                std::string(record) + ">";
      std::int32_t byWord = -77, byCharacter = -77;
      fuzz::require(parsePlainInteger(field, record, byWord) ==
                            parsePlainInteger(field, byCharacter) &&
                        byWord == byCharacter,
                    "an integer field by word is the field by character", shown);
      float realByWord = -77.0f, realByCharacter = -77.0f;
      fuzz::require(parsePlainReal(field, record, decimals, scale, realByWord) ==
                            parsePlainReal(field, decimals, scale, realByCharacter) &&
                        bitsOf(realByWord) == bitsOf(realByCharacter),
                    "a real field by word is the field by character", shown);
      std::uint64_t first = 0, second = 0;
      if (!plainword::fieldWideWords(field, record, first, second)) continue;
      float byWords = -77.0f;
      const bool wordsTook =
          plainword::realFromWideWordsByWords(first, second, decimals, scale, byWords);
      fuzz::require(!wordsTook || (parsePlainReal(field, decimals, scale, realByCharacter) &&
                                   bitsOf(byWords) == bitsOf(realByCharacter)),
                    "a wide field by words is the field by character", shown);
#if TOWERFLUX_KINDS_BY_SIXTEEN
      float bySixteen = -77.0f;
      fuzz::require(plainword::realFromWideWordsBySixteen(first, second, decimals, scale,
                                                          bySixteen) == wordsTook &&
                        (!wordsTook || bitsOf(bySixteen) == bitsOf(byWords)),
                    "a wide field by sixteen is the field by words", shown);
#endif
    }
  }
}

void checkPlainConversions(std::string_view file, int decimals, int scale) {
  while (!file.empty()) {
    const std::size_t end = std::min(file.find('\n'), file.size());
    const std::string_view text = file.substr(0, std::min<std::size_t>(end, 120));
    file.remove_prefix(std::min(end + 1, file.size()));
    std::string_view trimmed = text;
    while (!trimmed.empty() && (trimmed.front() == ' ' || trimmed.front() == '\t'))
      trimmed.remove_prefix(1);
    const std::string shown = "field <" + std::string(text) + ">";
    std::int32_t fast = -77, full = -77;
    if (parsePlainInteger(text, fast)) {
      fuzz::require(parseInteger(trimmed, full) == IoError::None && fast == full,
                    "a plain integer is the full rules' integer", shown);
    } else {
      fuzz::require(fast == -77, "a declined integer field leaves the item", shown);
    }
    float fastReal = -77.0f, fullReal = -77.0f;
    if (parsePlainReal(text, decimals, scale, fastReal)) {
      fuzz::require(parseReal(trimmed, decimals, scale, fullReal) == IoError::None &&
                        bitsOf(fastReal) == bitsOf(fullReal),
                    "a plain real is the full rules' real", shown);
    } else {
      fuzz::require(bitsOf(fastReal) == bitsOf(-77.0f), "a declined real field leaves the item",
                    shown);
    }
    checkFieldsByWord(text, decimals, scale);
  }
}

std::string expectedLine(std::string_view bytes) {
  std::string line(80, ' ');
  for (std::size_t i = 0; i < 80 && i < bytes.size(); ++i) {
    if (bytes[i] == '\r' || bytes[i] == '\n') break;
    line[i] = bytes[i];
  }
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const int MAXC = data[0] % 8;
  const std::size_t filler = static_cast<std::size_t>(data[1] | (data[2] << 8)) % 2100;
  const std::string file(reinterpret_cast<const char*>(data + 3), size - 3);

  const std::string path = fuzz::writeScratchFile("TOWER.MET", file);
  InputConnection unit;
  connectInputFile(unit, path.c_str());
  unit.name = "TOWER.MET";
  const RunOutcome first = readAll(unit, MAXC, ReadMode::Fresh, file);
  closeInput(unit);
  const std::string bytes = fuzz::delivered(file);
  if (!bytes.empty()) {
    fuzz::require(first.line == expectedLine(bytes), "FMTLINE is the first record, padded");
  } else {
    fuzz::require(first.line == "F6501", "an empty file has no format line");
  }

  std::string shiftedFile(filler, 'x');
  shiftedFile += '\n';
  shiftedFile += file;
  // Under a name of its own, so that the file read from its start stays.
  const std::string shiftedPath = fuzz::writeScratchFile("SHIFTED.MET", shiftedFile);
  InputConnection shifted;
  connectInputFile(shifted, shiftedPath.c_str());
  shifted.name = "TOWER.MET";
  fuzz::require(skipRecord(shifted) == '\n', "filler record skipped");
  const RunOutcome second = readAll(shifted, MAXC, ReadMode::Shared, file);
  closeInput(shifted);
  fuzz::require(first.line == second.line, "format line independent of block position");
  fuzz::require(first.reads.size() == second.reads.size(), "reads independent of block position");
  for (std::size_t r = 0; r < first.reads.size(); ++r) {
    const std::string which = "read " + std::to_string(r + 1);
    fuzz::require(first.reads[r].status == second.reads[r].status, "status", which);
    fuzz::require(first.reads[r].code == second.reads[r].code, "report",
                  which + ": " + first.reads[r].code + " / " + second.reads[r].code);
    fuzz::require(first.reads[r].bits == second.reads[r].bits, "values", which);
  }
  fuzz::require(first.rest == second.rest, "bytes left independent of block position");

  InputConnection again;
  connectInputFile(again, path.c_str());
  again.name = "TOWER.MET";
  const RunOutcome third = readAll(again, MAXC, ReadMode::Unrolled, file);
  closeInput(again);
  if (!third.reads.empty()) {
    fuzz::require(first.reads.size() == third.reads.size(), "reads with the moves written out");
    for (std::size_t r = 0; r < first.reads.size(); ++r) {
      const std::string which = "read " + std::to_string(r + 1) + " with the moves written out";
      fuzz::require(first.reads[r].status == third.reads[r].status, "status", which);
      fuzz::require(first.reads[r].code == third.reads[r].code, "report",
                    which + ": " + first.reads[r].code + " / " + third.reads[r].code);
      fuzz::require(first.reads[r].bits == third.reads[r].bits, "values", which);
    }
    fuzz::require(first.rest == third.rest, "bytes left with the moves written out");
  }

  checkPlainConversions(file, MAXC % 4, static_cast<int>(data[1] % 5) - 2);

  // The walked reads of one shared format against the planned ones, and the
  // planned ones against those that take no record at once, on the same
  // file from its start.
  const std::string& plannedPath = path;
  const std::string& plannedShiftedPath = shiftedPath;
  auto readFromStart = [&](ReadMode mode, const std::string& from) {
    InputConnection unit;
    connectInputFile(unit, from.c_str());
    unit.name = "TOWER.MET";
    if (from == plannedShiftedPath)
      fuzz::require(skipRecord(unit) == '\n', "filler record skipped");
    RunOutcome outcome = readAll(unit, MAXC, mode, file);
    closeInput(unit);
    return outcome;
  };
  auto requireSameReads = [](const RunOutcome& walked, const RunOutcome& planned,
                             const std::string& kind) {
    fuzz::require(walked.reads.size() == planned.reads.size(), kind + " reads");
    for (std::size_t r = 0; r < walked.reads.size(); ++r) {
      const ReadOutcome& a = walked.reads[r];
      const ReadOutcome& b = planned.reads[r];
      const std::string which = kind + " read " + std::to_string(r + 1);
      fuzz::require(a.status == b.status, "status", which);
      fuzz::require(a.code == b.code, "report", which + ": " + a.code + " / " + b.code);
      fuzz::require(a.bits == b.bits, "values", which);
      fuzz::require(a.place.item == b.place.item && a.place.inRecord == b.place.inRecord &&
                        a.place.firstColumn == b.place.firstColumn &&
                        a.place.lastColumn == b.place.lastColumn,
                    "place", which);
      fuzz::require(a.records == b.records, "records counted", which);
    }
    fuzz::require(walked.rest == planned.rest, "bytes left after the " + kind + " reads");
  };
  const RunOutcome walked = readFromStart(ReadMode::Shared, plannedPath);
  const RunOutcome planned = readFromStart(ReadMode::Planned, plannedPath);
  if (!planned.reads.empty()) {
    requireSameReads(walked, planned, "planned");
    requireSameReads(readFromStart(ReadMode::PlannedInFull, plannedPath), planned,
                     "field by field planned");
    // With the records elsewhere in the blocks: near a block's end a record
    // read at once takes its fields' words one by one, and one that runs
    // into the next block takes the field steps.
    requireSameReads(readFromStart(ReadMode::PlannedInFull, plannedShiftedPath),
                     readFromStart(ReadMode::Planned, plannedShiftedPath), "shifted planned");
  }
  return 0;
}
