// The planned read: the plan of a format's fields and moves, and the reads
// that follow it.
#include "read/planned-read.h"

#include "read/formatted-read.h"
#include "read/read-at-once.h"

namespace {

// The fields and moves of the read in the order the walk would meet them,
// or false when the read needs the walk.
bool planFields(const PreparedFormat& format, std::span<const FormattedItem> items,
                ReadPlan& plan) {
  plan.fields.clear();
  plan.moves.clear();
  plan.withoutMoves = true;
  plan.columns = 0;
  std::int32_t scaleFactor = 0;
  std::uint32_t movesBefore = 0;  // moves since the last field
  std::size_t served = 0;
  for (std::size_t i = 0; i < format.elements.size(); ++i) {
    const Element& e = format.elements[i];
    if (isDataField(e.edit)) {
      // After the last item the walk stops at the next field.
      if (served == items.size()) return true;
      std::int32_t r = 0;
      for (; r < e.repeat && served < items.size(); ++r, ++served) {
        const FormattedItem& item = items[served];
        const bool fits = std::holds_alternative<std::int32_t*>(item) ? isIntegerField(e.edit)
                          : std::holds_alternative<float*>(item)    ? isRealField(e.edit)
                                                                    : false;
        if (!fits) return false;
        const auto first = static_cast<std::uint32_t>(plan.moves.size()) - movesBefore;
        plan.fields.push_back(
            {i, scaleFactor, first, movesBefore, isIntegerField(e.edit), e.width, e.digits});
        plan.withoutMoves = plan.withoutMoves && movesBefore == 0;
        plan.columns += e.width;
        movesBefore = 0;
      }
      // A field whose repeats outlast the items ends the walk at once; one
      // whose repeats the last item used up lets the walk go on to the
      // elements after it.
      if (r < e.repeat) return true;
      continue;
    }
    if (isMove(e.edit)) {
      plan.moves.push_back(e);
      ++movesBefore;
      continue;
    }
    switch (e.edit) {
      case Edit::Scale:
        scaleFactor = e.width;
        continue;
      // BN is the mode every read starts in; sign control and the no-advance
      // marks do nothing on input.
      case Edit::BN: case Edit::SS: case Edit::SP: case Edit::Dollar: case Edit::Backslash:
        continue;
      case Edit::Colon:
        if (served == items.size()) return true;
        continue;
      case Edit::End:
        // With every item served the walk ends here without reverting;
        // otherwise the format reverts or the item has no field.
        return served == items.size();
      default:
        return false;
    }
  }
  return false;
}

}  // namespace

bool planRead(const PreparedFormat& format, std::span<const FormattedItem> items, ReadPlan& plan) {
  plan.words.clear();
  plan.kinds.clear();
  plan.layout = {};
  plan.cutAtOnce = false;
  if (!planFields(format, items, plan)) return false;
  planAtOnce(plan);
  return true;
}

int readFormatted(InputConnection& unit, const PreparedFormat& format, const ReadPlan& plan,
                  std::span<const FormattedItem> items, bool endBranch,
                  FormattedReadBuffers& buffers) {
  // A record that starts a block is read at once from it as well: the
  // block is read first, as taking the record's first byte would read it,
  // with the read's place and record as they stand before that byte.
  if ((!plan.words.empty() || plan.cutAtOnce) && unit.position >= unit.end &&
      unit.kind == InputKind::TextFile && buffers.watcher == nullptr) {
    buffers.place = {};
    buffers.record.clear();
    fillBeforeRecord(unit);
  }
  if (!plan.words.empty() && readRecordAtOnce(unit, plan, items, buffers)) return 0;
  if (plan.cutAtOnce && readCommaRecordAtOnce(unit, plan, items, buffers)) return 0;
  FormattedRead read(unit, format, endBranch, buffers);
  return keepingRecord(read, [&] { return read.runPlanned(plan, items); });
}
