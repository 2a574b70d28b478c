// Tower records through the program's formatted reading and output.
#include "towerflux/tower.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <vector>

#include "api/face-records.h"
#include "api/whole-files.h"
#include "arithmetic/bit-cast.h"
#include "driver/control.h"
#include "io/output-connection.h"
#include "write/shortest-real.h"
#include "write/write-formatted.h"

namespace towerflux {

namespace {

// ICOL holds slots counted from 1, so a quantity in slot 3 comes from V[2]. Two quantities naming
// the same slot both receive its value; programRecord accepts such a pair on the way back only if
// their bits agree.
TowerHour towerHour(const HourRecord& record, const ControlData& data) {
  TowerHour hour;
  hour.IDAY = record.IDAY;
  hour.IHOUR = record.IHOUR;
  for (int k = 0; k < 7; ++k)
    quantity(hour, k) = record.V[static_cast<std::size_t>(data.ICOL[k] - 1)];
  return hour;
}

// The columns of a record's position: the quantities whose slot it is.
std::string positionNames(const ControlData& data, std::size_t position) {
  // Quantities sharing the position are joined with a slash in the order of kQuantityNames. A
  // position that no quantity names gives an empty string.
  std::string names;
  for (int k = 0; k < 7; ++k)
    if (static_cast<std::size_t>(data.ICOL[k] - 1) == position)
      names += (names.empty() ? "" : "/") + std::string(kQuantityNames[k]);
  return names;
}

// Rows are counted from 0 here, as the index into the caller's hours.
std::string rowColumn(std::size_t row, const std::string& column) {
  return "row " + std::to_string(row) + ", column " + column + ": ";
}

// The record the program reads for an hour: the day, the hour and the
// values by position, a position no slot names written as 0.
HourRecord programRecord(const TowerHour& hour, std::size_t row, const ControlData& data) {
  if (hour.IDAY < 1 || hour.IDAY > 366)
    throw std::invalid_argument(rowColumn(row, "day") + std::to_string(hour.IDAY) +
                                " is not a day of the year (1 to 366)");
  if (hour.IHOUR < 1 || hour.IHOUR > 24)
    throw std::invalid_argument(rowColumn(row, "hour") + std::to_string(hour.IHOUR) +
                                " is not an hour of the day (1 to 24)");
  HourRecord record;
  record.IDAY = hour.IDAY;
  record.IHOUR = hour.IHOUR;
  // For each position, the last quantity stored there, or -1 while it is free. It tells a slot
  // already filled from one still at its initial value, and supplies the other column's name when
  // two quantities clash.
  std::array<int, 7> holder;
  holder.fill(-1);
  for (int k = 0; k < 7; ++k) {
    const float value = quantity(hour, k);
    if (!std::isfinite(value))
      throw std::invalid_argument(rowColumn(row, kQuantityNames[k]) + shortestReal(value) +
                                  " is not a finite number");
    const auto p = static_cast<std::size_t>(data.ICOL[k] - 1);
    // Bits are compared, not values, so 0.0 and -0.0 in one slot clash although they are equal as
    // numbers. This matches firstDifference, which also tests what is read back to the bit.
    if (holder[p] >= 0 && bitCast<std::uint32_t>(record.V[p]) !=
                              bitCast<std::uint32_t>(value))
      throw std::invalid_argument(
          "row " + std::to_string(row) + ", columns " + kQuantityNames[holder[p]] + " and " +
          kQuantityNames[k] + ": " + shortestReal(record.V[p]) + " and " + shortestReal(value) +
          " share slot " + std::to_string(p + 1) + " of the record, which holds one value");
    holder[p] = k;
    record.V[p] = value;
  }
  return record;
}

// The largest size_t cannot be mistaken for an item number, as items end at 1 + MAXC.
constexpr std::size_t kNoDifference = ~std::size_t{0};

// The first item (day, hour, then the values by position) that reads back
// other than written, to the bit.
std::size_t firstDifference(const HourRecord& written, const HourRecord& back, std::size_t MAXC) {
  // Items are numbered as writeTower lays them out: 0 is the day, 1 the hour and 2 + p the value
  // at position p. itemName and itemText rely on the same numbering. Positions from MAXC on are
  // not written, so they are not compared.
  if (back.IDAY != written.IDAY) return 0;
  if (back.IHOUR != written.IHOUR) return 1;
  for (std::size_t p = 0; p < MAXC; ++p)
    if (bitCast<std::uint32_t>(back.V[p]) != bitCast<std::uint32_t>(written.V[p]))
      return 2 + p;
  return kNoDifference;
}

std::string itemName(std::size_t item, const ControlData& data) {
  // Item 4, for example, is position 2, which is slot 3 in ICOL.
  return item == 0 ? "day" : item == 1 ? "hour" : positionNames(data, item - 2);
}

std::string itemText(const HourRecord& record, std::size_t item) {
  return item == 0 ? std::to_string(record.IDAY)
         : item == 1 ? std::to_string(record.IHOUR)
                     : shortestReal(record.V[item - 2]);
}

}  // namespace

std::vector<TowerHour> readTower(const std::string& path, const Control& control) {
  const ControlData data = programControl(control);
  std::vector<TowerHour> hours;
  // Declared outside the try so that the handler can pass it on. It grows only after an hour is
  // stored, so a failing read reports the number of hours already held, which is the failing row
  // counted from 0.
  std::int64_t index = -1;  // no hour until the file is open
  try {
    ProgramInput input(path, kTowerFileName);
    index = 0;
    TowerReader reader(input.unit(), data);
    // One record is reused for every read; towerHour copies its values out before the next read
    // overwrites them.
    HourRecord record;
    while (reader.readTowerRecord(record)) {
      hours.push_back(towerHour(record, data));
      ++index;
    }
    // Closed explicitly because the destructor swallows a failing close, while here it must reach
    // the handler below.
    input.close();
  } catch (const RunReport& report) {
    throw runError(report, index);
  }
  return hours;
}

void writeTower(std::span<const TowerHour> hours, const Control& control,
                const std::string& path) {
  const ControlData data = programControl(control);
  const PreparedFormat format =
      prepareFormat(std::string_view(data.FMTLINE.data(), data.FMTLINE.size()));
  // The number of positions written for each row, at most the 7 values of a record. The item list
  // and the comparison after reading back both depend on it.
  const auto MAXC = static_cast<std::size_t>(std::min(computeMAXC(data.ICOL), 7));
  // All rows are checked and converted before any is formatted, so an invalid row throws while
  // path is still untouched.
  std::vector<HourRecord> records;
  records.reserve(hours.size());
  for (std::size_t row = 0; row < hours.size(); ++row)
    records.push_back(programRecord(hours[row], row, data));

  std::string text;
  OutputConnection unit;
  connectMemoryOutput(unit, text, kTowerFileName);
  // Sized once and overwritten for each row: the day, the hour and MAXC values, so 9 items when
  // MAXC is 7.
  std::vector<OutputItem> items(2 + MAXC);
  for (std::size_t row = 0; row < records.size(); ++row) {
    const HourRecord& record = records[row];
    items[0] = record.IDAY;
    items[1] = record.IHOUR;
    for (std::size_t p = 0; p < MAXC; ++p) items[2 + p] = record.V[p];
    try {
      writeFormatted(unit, format, items);
    } catch (const RunReport& report) {
      throw runError(report, static_cast<std::int64_t>(row));
    }
  }
  // This has to follow the last row and precede replaceFile, which takes text as the complete
  // contents of the file.
  writeBuffer(unit);

  // What a field shows is the program's editing; whether it gives the value
  // back is the program's reading of it, so the file is read back whole.
  const std::string line = control.format;
  // The check runs on the new file before it is renamed, so anything thrown inside leaves path as
  // it was.
  replaceFile(path, text, [&](const std::string& written) {
    // The row, the input and the reader live outside the try because the handler needs them: the
    // row for the message, and the reader to tell a failed opening from a failed read. The reader
    // is declared after the input it reads from, so it is destroyed first.
    std::size_t row = 0;
    std::optional<ProgramInput> input;
    std::optional<TowerReader> reader;
    try {
      input.emplace(written, kTowerFileName);
      reader.emplace(input->unit(), data);
      HourRecord back;
      for (; row < records.size(); ++row) {
        if (!reader->readTowerRecord(back))
          throw std::logic_error("the tower data written end before row " + std::to_string(row));
        const HourRecord& record = records[row];
        // A value can be read without error and still be refused: 1.26 shown with one decimal
        // comes back as 1.3, whose bits differ.
        const std::size_t item = firstDifference(record, back, MAXC);
        if (item == kNoDifference) continue;
        throw std::invalid_argument(rowColumn(row, itemName(item, data)) +
                                    itemText(record, item) + " does not fit its field in " +
                                    line + ": the program reads it back as " +
                                    itemText(back, item));
      }
      // One more read must find the end; a record here would mean the text holds more than was
      // asked for.
      if (reader->readTowerRecord(back))
        throw std::logic_error("the tower data written hold more records than rows");
      input->close();
    } catch (const RunReport& report) {
      // A field whose text the program refuses as a number is the field of
      // the item being read: its value does not fit the field.
      if (!reader || !isNumberTextError(report.error))
        throw runError(report, static_cast<std::int64_t>(row));
      // The reader's item number is used with the numbering of firstDifference, so 2 is the first
      // value.
      const std::size_t item = reader->lastRead().place.item;
      throw std::invalid_argument(rowColumn(row, itemName(item, data)) +
                                  itemText(records[row], item) + " does not fit its field in " +
                                  line + ": the program refuses the text written (" +
                                  reportLine(report) + ")");
    }
  });
}

}  // namespace towerflux
