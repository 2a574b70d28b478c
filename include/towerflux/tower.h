// Tower records (TOWER.MET): read through the program's formatted reading,
// written through its formatted output in the control's format line.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "towerflux/control.h"

namespace towerflux {

// One hour of tower data, each quantity under its own name (temperatures in
// K, winds in m/s), whatever slot the control data gives it.
struct TowerHour {
  std::int32_t IDAY{0};
  std::int32_t IHOUR{0};
  float T1{0.0f};
  float U1{0.0f};
  float T2{0.0f};
  float CARRY{0.0f};
  float U2{0.0f};
  float T3{0.0f};
  float T0{0.0f};
};

// The seven quantities in the order of the control's slots.
inline constexpr const char* kQuantityNames[7] = {"T1", "U1", "T2", "CARRY", "U2", "T3", "T0"};

// Reads every record of a tower data file as the program reads TOWER.MET,
// each quantity from its slot. The program's refusals are RunErrors whose
// text names TOWER.MET and whose index is the hour being read.
std::vector<TowerHour> readTower(const std::string& path, const Control& control);

// Writes the hours in the control's format line (CR LF line ends), so that
// the program reads back exactly the same values, through a file beside path
// renamed into place once it has been read back and found the same. Refuses
// with std::invalid_argument, naming the row (from 0) and the column: a
// value that is not a finite number, a day outside 1 to 366, an hour outside
// 1 to 24, a value that does not fit its field or that its field does not
// give back exactly, and two quantities of one slot with different values.
// A format line that cannot write the records at all (a field of the wrong
// kind, a break of the notation) is the RunError of the write.
void writeTower(std::span<const TowerHour> hours, const Control& control,
                const std::string& path);

}  // namespace towerflux
