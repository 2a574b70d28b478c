// Fuzz target: the hour's double pass against the exact pass in extended
// precision.
//
// Input: byte 0 chooses how the rest is read. Even: the four heights and
// the seven tower values as raw 32-bit patterns, 44 bytes. Odd: the worked
// unstable hour with each of the eleven values moved by a signed 16-bit
// number of units in its last place, 22 bytes, which keeps most hours
// unstable and near the values a tower gives. The slots are 1 to 7 in order.
//
// Invariants:
// - an hour the double pass decides (its terms of the control data
//   prepared as a run prepares them) carries the exact pass's stored bits,
//   the profile of an unstable hour included, and the exact pass gives it
//   without a report;
// - the program's computeHour, with terms kept over the run's hours as the
//   driver keeps them, and for an hour on its own, gives what the exact
//   pass gives, report included.
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "flux/bounded-arithmetic.h"
#include "flux/hour-bits.h"
#include "flux/hour-computation.h"
#include "fuzz-support.h"
#include "io/report.h"

namespace {


float moved(float value, std::int16_t units) {
  return std::bit_cast<float>(std::bit_cast<std::uint32_t>(value) +
                              static_cast<std::uint32_t>(static_cast<std::int32_t>(units)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  ControlData control;
  control.ICOL = {1, 2, 3, 4, 5, 6, 7};
  HourRecord record;
  record.IDAY = 182;
  record.IHOUR = 14;
  float values[11];
  if (data[0] % 2 == 0) {
    if (size < 1 + 44) return 0;
    std::memcpy(values, data + 1, 44);
  } else {
    if (size < 1 + 22) return 0;
    const float worked[11] = {0.01f,  2.0f, 10.0f,  20.0f, 300.0f, 3.0f,
                              299.0f, 123.0f, 4.0f, 298.5f, 301.0f};
    for (int k = 0; k < 11; ++k) {
      std::int16_t units;
      std::memcpy(&units, data + 1 + 2 * k, 2);
      values[k] = moved(worked[k], units);
    }
  }
  control.Z0 = values[0];
  control.Z1 = values[1];
  control.Z2 = values[2];
  control.Z3 = values[3];
  for (int k = 0; k < 7; ++k) record.V[static_cast<std::size_t>(k)] = values[4 + k];
  const RunConstants constants = makeRunConstants();

  std::string exact;
  bool unstable = false;
  {
    ReportingArithmetic<Extended> arithmetic;
    KeptTerms<Extended> kept;
    Hour<ReportingArithmetic<Extended>> hour{arithmetic, constants, control, kept};
    UnstableHour profile;
    try {
      const HourResult r = hour.compute(record, profile);
      exact = storedBits(r, hour.unstableHour ? &profile : nullptr);
      unstable = hour.unstableHour;
    } catch (const RunReport& report) {
      exact = report.code + " " + report.message;
    }
  }

  BoundedTerms kept;
  const bool usable = prepareDoublePassTerms<BoundedArithmetic<>>(constants, control, kept);
  BoundedArithmetic<> bounded;
  Hour<BoundedArithmetic<>, true, BoundedTerms> fast{bounded, constants, control, kept};
  UnstableHour profile;
  const HourResult r = fast.compute(record, profile);
  if (usable && !bounded.doubtful) {
    fuzz::require(storedBits(r, fast.unstableHour ? &profile : nullptr) == exact,
                  "an hour the double pass decides is the exact pass's", exact);
  }

  // The program's way, twice over one set of kept terms: the second hour
  // meets the terms the first one kept.
  ControlTerms terms;
  for (int pass = 0; pass < 2; ++pass) {
    std::string program;
    try {
      UnstableHour u;
      const HourResult got = computeHour(constants, control, terms, record, &u);
      program = storedBits(got, unstable ? &u : nullptr);
    } catch (const RunReport& report) {
      program = report.code + " " + report.message;
    }
    fuzz::require(program == exact, "computeHour gives the exact pass's hour", exact);
  }
  // An hour on its own, which computes only the terms it reaches.
  std::string alone;
  try {
    UnstableHour u;
    const HourResult got = computeHour(constants, control, record, &u);
    alone = storedBits(got, unstable ? &u : nullptr);
  } catch (const RunReport& report) {
    alone = report.code + " " + report.message;
  }
  fuzz::require(alone == exact, "computeHour of an hour on its own gives the exact pass's hour",
                exact);
  return 0;
}
