// Records read at once, and the parts of a plan they follow.
#include "read/read-at-once.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "read/plain-word.h"

namespace {

// The words of a plan without moves whose fields each hold one to eight
// characters, or nine to sixteen for a real field (two words): a field is
// loaded with the bytes before it, or, near the start of the record, with
// those after it, always within the plan's columns, so that a record
// holding them holds every byte loaded.
void planWords(ReadPlan& plan) {
  plan.words.clear();
  if (!plainword::kAvailable || !plan.withoutMoves || plan.fields.empty() ||
      plan.fields.size() > kWordsAtOnce)
    return;
  std::int64_t at = 0;  // the field's first column, from 0
  for (const PlannedField& planned : plan.fields) {
    const bool wide = planned.width > 8;
    if (planned.width < 1 || planned.width > 16 || (wide && planned.integer)) break;
    const unsigned span = wide ? 16 : 8;
    const auto pad = static_cast<unsigned>(span - static_cast<unsigned>(planned.width));
    plainword::ColumnField column{};
    if (at >= pad) {
      column.load = static_cast<unsigned>(at - pad);
    } else if (at + span <= plan.columns) {
      column.load = static_cast<unsigned>(at);
      column.shift = 8 * pad;
    } else {
      break;
    }
    column.first = static_cast<unsigned>(at);
    column.width = static_cast<unsigned>(planned.width);
    column.below = plainword::lowBytes(pad);
    column.wide = wide;
    plan.words.push_back(column);
    at += planned.width;
  }
  if (plan.words.size() != plan.fields.size()) plan.words.clear();
}

// Where the kinds of a record's columns serve the plan's words: every
// column among the first kKindColumns, and each real field without a point
// divided by a power of ten that one float division serves. A point whose
// power it does not serve is left to the words (pointsAside).
void planKinds(ReadPlan& plan) {
  plan.kinds.clear();
  plan.layout = {};
  if (!plainword::kKindsAvailable || plan.words.empty() ||
      plan.columns > plainword::kKindColumns)
    return;
  for (const plainword::ColumnField& word : plan.words)
    if (word.wide) return;
  plainword::ColumnLayout& layout = plan.layout;
  const auto bit = [](unsigned column) { return std::uint64_t{1} << column; };
  bool formatPlaces = true;  // every real field has the place of its point
  for (std::size_t i = 0; i < plan.words.size(); ++i) {
    const PlannedField& w = plan.fields[i];
    const unsigned first = plan.words[i].first, width = plan.words[i].width;
    plainword::KindsField f{};
    f.keep = ~plainword::lowBytes(8 - width);
    f.end = bit(width);
    f.columns = f.end - 1;
    f.first = static_cast<std::uint8_t>(first);
    f.word = static_cast<std::uint8_t>(plainword::kLeadRoom + first + width - 8);
    f.before = plainword::kBeforePoint.data() + (8 - width);
    f.integer = w.integer;
    layout.starts |= bit(first);
    if (w.integer) {
      layout.pointsAside |= f.columns << first;
    } else {
      layout.realLasts |= bit(first + width - 1);
      if (width == 8) layout.longStarts |= bit(first);
      // The decimals are those after the point, or d without one; kP
      // divides by 10^k more.
      for (unsigned place = 0; place <= width; ++place) {
        const std::int64_t decimals = place < width ? width - 1 - place : w.decimals;
        const std::int64_t power = decimals + w.scaleFactor;
        const bool served = power >= 0 && power <= plainword::kExactFloatPowers;
        if (place == width && !served) {
          plan.kinds.clear();
          plan.layout = {};
          return;
        }
        if (!served) layout.pointsAside |= bit(first + place);
        f.divisors[place] = plainword::kFloatPowersOfTen[served ? static_cast<std::size_t>(power) : 0];
      }
      // The place the format's decimals give the point, if the field has
      // one and its divisor serves.
      layout.realColumns |= f.columns << first;
      const std::int64_t formatPlace = width - 1 - w.decimals;
      if (formatPlace >= 0 && formatPlace < width &&
          (layout.pointsAside >> (first + formatPlace) & 1) == 0) {
        const auto place = static_cast<unsigned>(formatPlace);
        layout.formatPoints |= bit(first + place);
        f.formatBefore = f.before[place];
        f.formatDivisor = f.divisors[place];
      } else {
        formatPlaces = false;
      }
    }
    plan.kinds.push_back(f);
  }
  layout.formatPointsSet = formatPlaces;
  layout.columns = plan.columns == plainword::kKindColumns
                       ? ~std::uint64_t{0}
                       : bit(static_cast<unsigned>(plan.columns)) - 1;
  // A column whose 2^j columns before it are in its field: no field starts
  // at it or in the 2^j - 1 columns before it.
  std::uint64_t startsNear = layout.starts;
  for (unsigned j = 0; j < 3; ++j) {
    layout.sameField[j] = ~startsNear & layout.columns;
    startsNear |= startsNear << (1u << j);
  }
}

// A plan without moves whose fields are each of 1 to kKindColumns
// characters: the stops of a record's first columns cut all of them.
void planCuts(ReadPlan& plan) {
  plan.cutAtOnce = false;
  if (!plainword::kKindsAvailable || !plan.withoutMoves || plan.fields.empty() ||
      plan.fields.size() > kWordsAtOnce)
    return;
  for (const PlannedField& f : plan.fields)
    if (f.width < 1 || f.width > static_cast<std::int32_t>(plainword::kKindColumns)) return;
  plan.cutAtOnce = true;
}

}  // namespace

void planAtOnce(ReadPlan& plan) {
  planWords(plan);
  planKinds(plan);
  planCuts(plan);
}

namespace {

// The values of the fields of a record read at once, kept aside in
// integers and reals: each field's word found by itself, or false where a
// field needs more than a word.
bool valuesByWords(const char* record, const ReadPlan& plan, std::int32_t* integers,
                   float* reals) {
  const std::size_t count = plan.words.size();
  // The shapes of all fields come first, then their values: the
  // conversions of the fields do not wait for one another.
  // A wide field's two words are looked at by its conversion.
  plainword::Shape shapes[kWordsAtOnce];
  bool plain = true;
  for (std::size_t i = 0; i < count; ++i) {
    const plainword::ColumnField& f = plan.words[i];
    if (f.wide) continue;
    const std::uint64_t word = (plainword::load(record + f.load) << f.shift & ~f.below) |
                               (plainword::kBlanks & f.below);
    plain &= plainword::wordShape(word, shapes[i]);
  }
  if (!plain) return false;
  for (std::size_t i = 0; i < count; ++i) {
    const PlannedField& w = plan.fields[i];
    if (plan.words[i].wide) {
      std::uint64_t first, second;
      plainword::wideWordsAt(record, plan.words[i], first, second);
      plain &= plainword::realFromWideWords(first, second, w.decimals, w.scaleFactor, reals[i]);
      continue;
    }
    plain &= w.integer ? plainword::integerFromShape(shapes[i], integers[i])
                       : plainword::realFromShape(shapes[i], w.decimals, w.scaleFactor, reals[i]);
  }
  return plain;
}

// The items of a plan's fields, written through the bits of their values:
// a plan's items are of the kinds it was made for.
void storeItem(const FormattedItem& item, bool integer, std::uint32_t bits) {
  if (integer) {
    std::memcpy(*std::get_if<std::int32_t*>(&item), &bits, sizeof bits);
  } else {
    std::memcpy(*std::get_if<float*>(&item), &bits, sizeof bits);
  }
}

// The values of a plan's fields kept aside, into its items, once every
// field has converted.
void storeAside(const ReadPlan& plan, std::span<const FormattedItem> items,
                const std::int32_t* integers, const float* reals) {
  for (std::size_t i = 0; i < plan.fields.size(); ++i) {
    if (std::int32_t* const* integer = std::get_if<std::int32_t*>(&items[i])) {
      **integer = integers[i];
    } else {
      **std::get_if<float*>(&items[i]) = reals[i];
    }
  }
}

}  // namespace

bool valuesAtOnce(const char* window, unsigned skip, const ReadPlan& plan,
                  std::span<const FormattedItem> items) {
  const std::size_t count = plan.words.size();
  if (!plan.kinds.empty()) {
    // One look at the kinds of all columns shows whether every field is
    // plain; the fields then convert straight into the items.
    plainword::ColumnKinds kinds;
    plainword::kindsOf(window, skip, kinds);
    const plainword::Kinds judged = plainword::judgeKinds(kinds, plan.layout);
    if (judged == plainword::Kinds::NotPlain) return false;
    if (judged == plainword::Kinds::Plain) {
      const plainword::KindsField* fields = plan.kinds.data();
      const FormattedItem* item = items.data();
      // Most records hold every point where the format's decimals put it.
      if (plan.layout.formatPointsSet &&
          (kinds.points & plan.layout.realColumns) == plan.layout.formatPoints) {
        for (std::size_t i = 0; i < count; ++i)
          storeItem(item[i], fields[i].integer,
                    fields[i].integer ? plainword::fieldFromKinds(kinds, skip, fields[i])
                                      : plainword::formatRealFromKinds(kinds, skip, fields[i]));
        return true;
      }
      for (std::size_t i = 0; i < count; ++i)
        storeItem(item[i], fields[i].integer, plainword::fieldFromKinds(kinds, skip, fields[i]));
      return true;
    }
  }
  // Every field first, into values kept aside: a field that needs more than
  // a word leaves the items as they were.
  std::int32_t integers[kWordsAtOnce];
  float reals[kWordsAtOnce];
  if (!valuesByWords(window + skip, plan, integers, reals)) return false;
  storeAside(plan, items, integers, reals);
  return true;
}

namespace {

// Where the kKindColumns bytes whose kinds are found for a record that
// starts at the unit's position begin: at the record, or where they end the
// buffer when fewer follow it.
std::size_t kindsWindow(const InputConnection& unit) {
  return std::min(unit.position, unit.buffer.size() - plainword::kKindColumns);
}

// A record read at once, its values in the items, ends at lf: the unit is
// past it, and the place is the planned read's after its last field (no
// record is kept, as for any record read where it lay).
void takenAtOnce(InputConnection& unit, const char* lf, std::size_t count,
                 std::int64_t firstColumn, std::int64_t lastColumn,
                 FormattedReadBuffers& buffers) {
  unit.position = static_cast<std::size_t>(lf - unit.buffer.data()) + 1;
  ++unit.records;
  buffers.record.clear();
  ReadPlace& place = buffers.place;
  place.item = count;
  place.inRecord = false;
  place.firstColumn = firstColumn;
  place.lastColumn = lastColumn;
}

}  // namespace

bool readRecordAtOnce(InputConnection& unit, const ReadPlan& plan,
                      std::span<const FormattedItem> items, FormattedReadBuffers& buffers) {
  const std::size_t count = plan.words.size();
  const auto columns = static_cast<std::size_t>(plan.columns);
  if (count == 0 || count != items.size() || buffers.watcher != nullptr ||
      unit.kind != InputKind::TextFile || unit.position >= unit.end ||
      unit.end - unit.position < columns)
    return false;
  const char* record = unit.buffer.data() + unit.position;
  // A record of commas is cut otherwise (readCommaRecordAtOnce): its words
  // would not be plain.
  if (columns >= 16 && plainword::commaInSixteen(record)) return false;
  // The fields hold no CR or LF once they are plain, so the record's LF
  // stands after them; most records end in CR LF right there.
  const char* after = record + columns;
  const std::size_t left = unit.end - unit.position - columns;
  const char* lf = left >= 2 && after[0] == '\r' && after[1] == '\n'
                       ? after + 1
                       : static_cast<const char*>(std::memchr(after, '\n', left));
  if (lf == nullptr) return false;
  const std::size_t window = kindsWindow(unit);
  if (!valuesAtOnce(unit.buffer.data() + window, static_cast<unsigned>(unit.position - window),
                    plan, items))
    return false;
  takenAtOnce(unit, lf, count,
              plan.columns - static_cast<std::int64_t>(plan.words[count - 1].width) + 1,
              plan.columns, buffers);
  return true;
}

namespace {

// Where the fields of a record of commas were cut: the column after the
// last field's characters (or where its data ended), and the last field's
// columns as the planned read keeps them.
struct CommaCuts {
  unsigned column{0};
  std::int64_t firstColumn{0};
  std::int64_t lastColumn{0};
};

// The bytes of a field's word that a field of n characters ending with it
// holds, n from 0 to 8.
constexpr std::array<std::uint64_t, 9> kFieldBytes = {
    0,
    ~plainword::lowBytes(7),
    ~plainword::lowBytes(6),
    ~plainword::lowBytes(5),
    ~plainword::lowBytes(4),
    ~plainword::lowBytes(3),
    ~plainword::lowBytes(2),
    ~plainword::lowBytes(1),
    ~std::uint64_t{0}};

// Most records of commas end every field at a comma before its width and
// within eight characters, the last at a comma or where the data end; in
// each field blanks come first, then perhaps a minus, then digits with at
// most one point. Such a record is cut and converted in one pass, to what
// the cuts and conversions of commaValues give it: the blanks and the
// minus hold no digit value, so each field's word is read whole, and the
// shape of every field is judged at once from the kinds of its columns.
// Any other record is left to them (false).
[[gnu::always_inline]] inline bool quickCommaValues(const plainword::ColumnKinds& kinds,
                                                    unsigned skip, std::uint64_t commas,
                                                    std::uint64_t ends, const ReadPlan& plan,
                                                    std::int32_t* integers, float* reals,
                                                    CommaCuts& out) {
  const std::size_t count = plan.fields.size();
  const char* values = reinterpret_cast<const char*>(kinds.values) + plainword::kLeadRoom + skip;
  const std::uint64_t cuts = commas | ends;
  std::uint64_t rest = cuts;
  unsigned column = 0, first = 0, stop = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const PlannedField& f = plan.fields[i];
    if (rest == 0) return false;
    stop = static_cast<unsigned>(std::countr_zero(rest));
    rest &= rest - 1;
    first = column;
    const unsigned n = stop - first;
    if (n >= static_cast<unsigned>(f.width) || n > 8) return false;
    const std::uint64_t columns = (std::uint64_t{1} << n) - 1;
    const std::uint64_t points = kinds.points >> first & columns;
    const bool minus = (kinds.minus >> first & columns) != 0;
    std::uint64_t word = plainword::load(values + first + n - 8) & kFieldBytes[n];
    if (f.integer) {
      if (points != 0) return false;
      const auto magnitude = static_cast<std::int32_t>(plainword::wordDigits(word));
      integers[i] = minus ? -magnitude : magnitude;
    } else {
      if ((kinds.digits >> first & columns) == 0 || (points & (points - 1)) != 0) return false;
      long decimals = f.decimals;
      if (points != 0) {
        const auto place = static_cast<unsigned>(std::countr_zero(points));
        decimals = static_cast<long>(n - 1 - place);
        word = plainword::pointTakenOut(word, plainword::lowBytes(8 - n + place));
      }
      if (!plainword::realFromDigits(plainword::wordDigits(word), decimals, f.scaleFactor, minus,
                                     reals[i]))
        return false;
    }
    column = stop + 1;
  }
  // An end before the last cut would leave the later fields without
  // characters.
  if ((ends & ((std::uint64_t{1} << stop) - 1)) != 0) return false;
  // The fields are the columns before the last cut but the cuts, each
  // starting at the record's start or after a cut (a field without
  // characters at its cut). The blanks that lead a field: adding its first
  // column carries through them and stops at the column after them. After
  // them, digits, points and a minus only, the minus first.
  const std::uint64_t before = (std::uint64_t{1} << stop) - 1;
  const std::uint64_t inFields = before & ~cuts;
  const std::uint64_t starts = (1 | cuts << 1) & before;
  const std::uint64_t blanks = kinds.blanks & inFields;
  const std::uint64_t value = inFields & ~(blanks & ~(blanks + starts));
  if ((value & ~(kinds.digits | kinds.points | kinds.minus)) != 0 ||
      (kinds.minus & value & (value << 1)) != 0)
    return false;
  out.column = (ends >> stop & 1) != 0 ? stop : stop + 1;
  out.firstColumn = static_cast<std::int64_t>(first) + 1;
  out.lastColumn = static_cast<std::int64_t>(stop);
  return true;
}

// The fields of a record of commas cut and converted into values kept
// aside: window holds the record skip bytes in, kKindColumns bytes in all,
// of which the first `known` of the record are its bytes as delivered. False
// where the record is left to the planned read.
// Taken in line by both readers, so that each keeps its values in registers.
[[gnu::always_inline]] inline bool commaValues(const char* window, unsigned skip, unsigned known,
                                               const ReadPlan& plan, std::int32_t* integers,
                                               float* reals, CommaCuts& out) {
  const std::size_t count = plan.fields.size();
  plainword::ColumnStops stops;
  plainword::stopsOf(window, skip, stops);
  const std::uint64_t inKnown =
      known == plainword::kKindColumns ? ~std::uint64_t{0} : (std::uint64_t{1} << known) - 1;
  // A record without a comma in its first columns is left to the reads
  // by widths: the shortcut above, or the planned read's columns.
  if ((stops.commas & inKnown) == 0) return false;
  const std::uint64_t ends = stops.ends & inKnown;
  const std::uint64_t cuts = (stops.commas & inKnown) | ends;
  plainword::ColumnKinds kinds;
  plainword::kindsOf(window, skip, kinds);
  if (quickCommaValues(kinds, skip, stops.commas & inKnown, ends, plan, integers, reals, out))
    return true;
  // Every field is cut first, as takeField cuts it; a cut beyond the known
  // columns leaves the record to the planned read. Their values follow.
  unsigned firsts[kWordsAtOnce], lengths[kWordsAtOnce];
  unsigned column = 0;  // characters of the record before the next field
  // Most such records end every field at a comma before its width, and the
  // last at a comma or at the end of the data: the fields are then the
  // columns between the first cuts.
  std::uint64_t rest = cuts;
  bool byCuts = true;
  for (std::size_t i = 0; i < count && byCuts; ++i) {
    byCuts = rest != 0;
    const auto stop = static_cast<unsigned>(std::countr_zero(rest));
    rest &= rest - 1;
    firsts[i] = column;
    lengths[i] = stop - column;
    byCuts &= lengths[i] < static_cast<unsigned>(plan.fields[i].width);
    column = stop + 1;
  }
  if (byCuts) {
    // An end before the last cut would leave the later fields without
    // characters; one at the last cut ends the data there.
    const unsigned lastCut = column - 1;
    byCuts = (ends & ((std::uint64_t{1} << lastCut) - 1)) == 0;
    if ((ends >> lastCut & 1) != 0) column = lastCut;
  }
  if (!byCuts) {
    column = 0;
    bool ended = false;  // a field ran into the end of the record's data
    for (std::size_t i = 0; i < count; ++i) {
      const auto width = static_cast<unsigned>(plan.fields[i].width);
      firsts[i] = column;
      lengths[i] = 0;
      if (ended) continue;
      if (column >= known) return false;
      const auto stop = static_cast<unsigned>(std::countr_zero(cuts >> column));
      if (stop < width) {
        // A comma is consumed with the field; the CR or LF that ends the
        // data ends the record for the later fields too.
        lengths[i] = stop;
        ended = (ends >> (column + stop) & 1) != 0;
        column += ended ? stop : stop + 1;
      } else {
        if (column + width > known) return false;
        lengths[i] = width;
        column += width;
      }
    }
  }
  // Each field without its leading blanks, as its word with blanks before
  // it converts: a field without characters is all blanks.
  bool plain = true;
  for (std::size_t i = 0; i < count; ++i) {
    const PlannedField& f = plan.fields[i];
    const unsigned length = lengths[i];
    const unsigned lead =
        std::min(length, static_cast<unsigned>(std::countr_one(kinds.blanks >> (firsts[i] & 63))));
    const unsigned first = firsts[i] + lead, n = length - lead;
    if (n > 8) return false;
    plain &= f.integer ? plainword::integerFromKinds(kinds, skip, first, n, integers[i])
                       : plainword::realFromKinds(kinds, skip, first, n, f.decimals,
                                                  f.scaleFactor, reals[i]);
  }
  if (!plain) return false;
  out.column = column;
  out.firstColumn = static_cast<std::int64_t>(firsts[count - 1]) + 1;
  out.lastColumn = static_cast<std::int64_t>(firsts[count - 1] + lengths[count - 1]);
  return true;
}

// readCommaRecordAtOnce once the record is known to lie in the unit's
// buffer from its first byte. Kept out of line, so that the records of
// fixed columns it is not for pay only for the look for a comma.
[[gnu::noinline]] bool commaRecordAtOnce(InputConnection& unit, const ReadPlan& plan,
                                         std::span<const FormattedItem> items,
                                         FormattedReadBuffers& buffers) {
  const std::size_t count = plan.fields.size();
  const char* record = unit.buffer.data() + unit.position;
  // The columns known are those of the window that hold bytes delivered.
  const std::size_t window = kindsWindow(unit);
  const auto skip = static_cast<unsigned>(unit.position - window);
  const auto known = static_cast<unsigned>(
      std::min<std::size_t>(plainword::kKindColumns - skip, unit.end - unit.position));
  std::int32_t integers[kWordsAtOnce];
  float reals[kWordsAtOnce];
  CommaCuts cut;
  if (!commaValues(unit.buffer.data() + window, skip, known, plan, integers, reals, cut))
    return false;
  // The record ends at the LF where its data ended, or at the first after
  // the fields.
  const auto* lf = static_cast<const char*>(
      std::memchr(record + cut.column, '\n', unit.end - unit.position - cut.column));
  if (lf == nullptr) return false;
  storeAside(plan, items, integers, reals);
  takenAtOnce(unit, lf, count, cut.firstColumn, cut.lastColumn, buffers);
  return true;
}

}  // namespace

bool readCommaRecordAtOnce(InputConnection& unit, const ReadPlan& plan,
                           std::span<const FormattedItem> items, FormattedReadBuffers& buffers) {
  if (!plan.cutAtOnce || plan.fields.size() != items.size() || buffers.watcher != nullptr ||
      unit.kind != InputKind::TextFile || unit.position >= unit.end)
    return false;
  // Records of commas hold one among their first sixteen columns, records
  // of fixed columns wider than a word none: these go to the planned read
  // at once.
  if (unit.position + 16 <= unit.buffer.size() &&
      !plainword::commaInSixteen(unit.buffer.data() + unit.position))
    return false;
  return commaRecordAtOnce(unit, plan, items, buffers);
}

bool commaFieldsAtOnce(const ReadPlan& plan, std::string_view record,
                       std::span<const FormattedItem> items, std::int64_t& firstColumn,
                       std::int64_t& lastColumn) {
  if (!plan.cutAtOnce || plan.fields.size() != items.size() ||
      record.size() >= plainword::kKindColumns)
    return false;
  // The record's data, then the end that stops its last field.
  char window[plainword::kKindColumns] = {};
  std::memcpy(window, record.data(), record.size());
  window[record.size()] = '\n';
  std::int32_t integers[kWordsAtOnce];
  float reals[kWordsAtOnce];
  CommaCuts cut;
  if (!commaValues(window, 0, static_cast<unsigned>(record.size() + 1), plan, integers, reals, cut))
    return false;
  storeAside(plan, items, integers, reals);
  firstColumn = cut.firstColumn;
  lastColumn = cut.lastColumn;
  return true;
}
