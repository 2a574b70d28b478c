// The physics of a tower over its hours: readings that leave both their
// neighbours and come back, readings that do not change for half a day,
// winds that do not grow with height as a logarithmic profile says,
// temperatures between the heights that no atmosphere holds, heat fluxes no
// surface gives, and temperatures in degrees Fahrenheit throughout.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "check/findings.h"
#include "check/quality.h"
#include "flux/records.h"

class TowerPhysics {
 public:
  TowerPhysics(const ControlData& control, const PlausibleRanges& ranges, std::string towerFile,
               Findings& out);

  // After each hour read, in the order read: the hour as the checks of its
  // values saw it, the line of its first record, and its result, or null
  // when its computation ended the run.
  void hourRead(const HourSeen& hour, std::int64_t line, const HourResult* result);
  // At the end of the tower data, or of the run: the last hour, the runs
  // of readings still going, and the judgements over the whole file.
  void finish();

 private:
  // One reading that stays the same from hour to hour.
  struct Run {
    float value{0.0f};
    std::int64_t firstLine{0}, column{0}, lastLine{0};
    std::int64_t hours{0};
  };

  void add(FindingKind kind, std::int64_t line, std::int64_t column, std::string message);
  void judge(const HourSeen& hour, const HourSeen* before, const HourSeen* after);
  std::uint8_t spikes(const HourSeen& hour, const HourSeen& before, const HourSeen& after);
  void between(const HourSeen& hour, std::uint8_t spiked);
  void follow(const HourSeen& hour);
  void endRun(std::size_t slot);
  void judgeWinds();
  void judgeFahrenheit();

  const ControlData& control_;
  const PhysicalLimits& limits_;
  std::string file_;
  Findings& out_;
  // The slots judged: each position once, by the first slot that names it.
  std::array<bool, 7> judged_{};

  // The hours around the one being judged: a spike needs both neighbours.
  std::optional<HourSeen> before_, middle_;
  std::array<Run, 7> runs_{};

  // The hours with both winds at or above the floor: how many, in how many
  // the lower wind is above the upper one, and ln(U2/U1) counted in bins.
  std::int64_t windHours_{0}, lowerAbove_{0};
  std::vector<std::int64_t> ratioBins_;

  // Every temperature read so far lies between 0 and 130.
  bool fahrenheitPossible_{true};
  bool aboveSixty_{false};
  std::int64_t temperatureHours_{0};
  float lowestT_{0.0f}, highestT_{0.0f};
};
