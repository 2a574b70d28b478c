// The plain records of a run: run constants, control data, one hour's tower
// record and one hour's result.
#pragma once

#include <array>
#include <cstdint>

struct RunConstants {
  float PI{0.0f};
  float VK{0.0f};
  float CP{0.0f};
  float G{0.0f};
  float RHO{0.0f};
  float GAMMA{0.0f};
};

struct ControlData {
  float Z0{0.0f};
  float Z1{0.0f};
  float Z2{0.0f};
  float Z3{0.0f};
  std::array<std::int32_t, 7> ICOL{};  // ICOL[k-1] is the slot of quantity k
  std::array<char, 80> FMTLINE{};
};

struct HourRecord {
  std::int32_t IDAY{0};
  std::int32_t IHOUR{0};
  std::array<float, 7> V{};  // V[p-1] is the value at position p
};

struct HourResult {
  std::int32_t IDAY{0};
  std::int32_t IHOUR{0};
  float CARRY{0.0f};
  float U2{0.0f};
  float THB12{0.0f};
  float THB03{0.0f};
  float DTHDZ{0.0f};
  float HO{0.0f};
};
