// The control file and the tower data file: the control data read once per
// run, and one tower record read per hour.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "flux/records.h"
#include "format/format.h"
#include "io/input-connection.h"
#include "read/planned-read.h"
#include "read/read-formatted.h"

// The names of the two input files, as the program opens them and as its
// reports name them.
inline constexpr const char* kControlFileName = "KVBMET.INP";
inline constexpr const char* kTowerFileName = "TOWER.MET";

// The three parts of the control file, in the order they are read.
enum class ControlPart { Heights, Slots, FormatLine, Done };

// Reads, each from a new line of unit 3, the heights Z0 to Z3 and the seven
// column slots ICOL (free-form), then FMTLINE through A80. A slot outside 1
// to 7 ends the run with F6506 before the format line is read; the end of
// the file before FMTLINE has been read is F6501 for unit 3. reached, when
// given, follows the part being read, so that after a report it names the
// part that failed.
void readControlData(InputConnection& unit3, ControlData& control,
                     ControlPart* reached = nullptr);

// The largest of the column slots, or 0 if none is positive: how many values
// follow the day and the hour in each tower record.
std::int32_t computeMAXC(const std::array<std::int32_t, 7>& ICOL);

// Reads the tower records of unit 4 through FMTLINE. The format line never
// changes during a run, so it is prepared once; every read still starts from
// a clean state, so each record meets the same faults at the same places as
// with a freshly prepared format. A format line of plain fields and moves is
// planned once as well, and its reads follow the plan instead of walking.
class TowerReader {
 public:
  TowerReader(InputConnection& unit4, const ControlData& control);

  // Fills IDAY, IHOUR and V(1) ... V(MAXC) from the next record; the other
  // positions of V keep what they held. Returns false at the end of the
  // tower data, which ends the hourly loop.
  bool readTowerRecord(HourRecord& record);

  std::int32_t MAXC() const { return MAXC_; }

  // The record and the place of the read last made, also after a report
  // has ended it.
  const FormattedReadBuffers& lastRead() const { return buffers_; }
  const PreparedFormat& format() const { return format_; }
  // Tells the watcher of every field read from now on.
  void watchFields(FieldWatcher* watcher) { buffers_.watcher = watcher; }
  bool planned() const { return planned_; }

 private:
  // IDAY, IHOUR and V(1) ... V(MAXC) of record as the items of a read.
  std::span<const FormattedItem> towerItems(HourRecord& record, FormattedItem (&items)[9]) const;

  InputConnection& unit4_;
  PreparedFormat format_;
  std::int32_t MAXC_;
  FormattedReadBuffers buffers_;
  ReadPlan plan_;
  bool planned_{false};
  FormattedItem items_[9];
  const HourRecord* itemsOf_{nullptr};  // the record items_ refer to
};
