// Control files through the program's reading, and written to read back the
// same.
#include "towerflux/control.h"

#include <cstdint>
#include <cstdio>
#include <stdexcept>

#include "api/face-records.h"
#include "api/whole-files.h"
#include "arithmetic/bit-cast.h"
#include "driver/control.h"
#include "read/number-text.h"
#include "write/shortest-real.h"

namespace towerflux {

void checkControl(const Control& control) { (void)programControl(control); }

Control readControl(const std::string& path) {
  ControlData data;
  try {
    ProgramInput input(path, kControlFileName);
    readControlData(input.unit(), data);
    input.close();
  } catch (const RunReport& report) {
    throw runError(report, -1);
  }
  return faceControl(data);
}

namespace {

bool sameBits(const ControlData& a, const ControlData& b) {
  const float heightsA[] = {a.Z0, a.Z1, a.Z2, a.Z3}, heightsB[] = {b.Z0, b.Z1, b.Z2, b.Z3};
  for (int k = 0; k < 4; ++k)
    if (bitCast<std::uint32_t>(heightsA[k]) != bitCast<std::uint32_t>(heightsB[k]))
      return false;
  return a.ICOL == b.ICOL && a.FMTLINE == b.FMTLINE;
}

// A decimal text of Z that the program's free-form reading gives back as
// Z: the shortest one where it does (the reading rounds through a double
// and refuses a magnitude above the largest real, which the shortest text
// of the largest real is), else one of more digits.
std::string readableReal(float Z) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%.9g", static_cast<double>(Z));
  std::string nine = digits;
  std::snprintf(digits, sizeof digits, "%.17g", static_cast<double>(Z));
  for (const std::string& text : {shortestReal(Z), nine, std::string(digits)}) {
    float back = 0.0f;
    if (parseReal(text, 0, 0, back) == IoError::None &&
        bitCast<std::uint32_t>(back) == bitCast<std::uint32_t>(Z))
      return text;
  }
  throw std::logic_error("no decimal text reads back as the height " + shortestReal(Z));
}

}  // namespace

void writeControl(const Control& control, const std::string& path) {
  const ControlData data = programControl(control);
  std::string text;
  for (float Z : {data.Z0, data.Z1, data.Z2, data.Z3})
    text += (text.empty() ? "" : " ") + readableReal(Z);
  text += "\r\n";
  for (std::size_t k = 0; k < 7; ++k) text += (k ? " " : "") + std::to_string(data.ICOL[k]);
  text += "\r\n" + control.format + "\r\n";
  replaceFile(path, text, [&](const std::string& written) {
    ControlData back;
    try {
      ProgramInput input(written, kControlFileName);
      readControlData(input.unit(), back);
    } catch (const RunReport& report) {
      throw std::logic_error("the control file written does not read back: " + reportLine(report));
    }
    if (!sameBits(back, data))
      throw std::logic_error("the control file written reads back to other values");
  });
}

}  // namespace towerflux
