// Reading the control file and the tower records.
#include "driver/control.h"

#include <algorithm>
#include <string_view>

#include "io/report.h"
#include "read/free-form.h"

namespace {

// Room for the longest tower line read in practice; longer ones grow it once.
constexpr std::size_t kRecordRoom = 4096;
constexpr std::size_t kFieldRoom = 272;

}  // namespace

void readControlData(InputConnection& unit3, ControlData& control, ControlPart* reached) {
  ControlPart unused;
  ControlPart& part = reached ? *reached : unused;
  part = ControlPart::Heights;
  const FreeFormItem heights[] = {&control.Z0, &control.Z1, &control.Z2, &control.Z3};
  readFreeForm(unit3, heights);
  part = ControlPart::Slots;

  FreeFormItem slots[7];
  for (std::size_t k = 0; k < 7; ++k) slots[k] = &control.ICOL[k];
  readFreeForm(unit3, slots);
  // V has seven positions; a slot outside them would name no value.
  for (std::int32_t slot : control.ICOL)
    if (slot < 1 || slot > 7)
      raiseIoFailure(IoError::BadColumnSlot, StatementKind::Read, unit3.name);

  part = ControlPart::FormatLine;
  const FormattedItem line[] = {std::span<char>(control.FMTLINE)};
  readFormatted(unit3, fixedFormatA80(), line, false);
  part = ControlPart::Done;
}

std::int32_t computeMAXC(const std::array<std::int32_t, 7>& ICOL) {
  return std::max(0, *std::max_element(ICOL.begin(), ICOL.end()));
}

TowerReader::TowerReader(InputConnection& unit4, const ControlData& control)
    : unit4_(unit4),
      format_(prepareFormat(std::string_view(control.FMTLINE.data(), control.FMTLINE.size()))),
      MAXC_(std::min(computeMAXC(control.ICOL), 7)) {
  buffers_.record.reserve(kRecordRoom);
  buffers_.field.reserve(kFieldRoom);
  // The plan depends on the kinds of the items only, which every record
  // shares.
  HourRecord kinds;
  FormattedItem items[9];
  planned_ = planRead(format_, towerItems(kinds, items), plan_);
}

std::span<const FormattedItem> TowerReader::towerItems(HourRecord& record,
                                                       FormattedItem (&items)[9]) const {
  items[0] = &record.IDAY;
  items[1] = &record.IHOUR;
  for (std::int32_t p = 0; p < MAXC_; ++p) items[2 + p] = &record.V[static_cast<std::size_t>(p)];
  return {items, static_cast<std::size_t>(2 + MAXC_)};
}

bool TowerReader::readTowerRecord(HourRecord& record) {
  // A run reads every hour into the same record, so its items are made
  // once.
  if (itemsOf_ != &record) {
    towerItems(record, items_);
    itemsOf_ = &record;
  }
  const std::span<const FormattedItem> used(items_, static_cast<std::size_t>(2 + MAXC_));
  if (planned_) return readFormatted(unit4_, format_, plan_, used, true, buffers_) == 0;
  return readFormatted(unit4_, format_, used, true, buffers_) == 0;
}
