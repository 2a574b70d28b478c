// The control data of a run (KVBMET.INP): the heights, the column slots and
// the format line of the tower records.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace towerflux {

struct Control {
  std::array<float, 4> heights{};      // Z0, Z1, Z2, Z3 (m)
  std::array<std::int32_t, 7> slots{}; // of T1, U1, T2, CARRY, U2, T3, T0, each 1 to 7
  std::string format;                  // the format line, without its trailing blanks
};

// Refuses with std::invalid_argument, naming it, what a control file cannot
// hold: a height that is not a finite number, a slot outside 1 to 7, a
// format line longer than 80 characters or holding a line end. Every
// function of the face that takes a Control refuses the same.
void checkControl(const Control& control);

// Reads a control file as the program reads KVBMET.INP. The program's
// refusals are RunErrors whose text names KVBMET.INP, as in a run.
Control readControl(const std::string& path);

// Writes a control file that the program reads back to the same values
// (CR LF line ends), through a file beside path renamed into place, and
// checks it by reading it back.
void writeControl(const Control& control, const std::string& path);

}  // namespace towerflux
