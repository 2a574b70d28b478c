// Spikes, stuck sensors, the wind profile, temperatures between the heights,
// heat fluxes and degrees Fahrenheit.
#include "check/physics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "write/shortest-real.h"

namespace {

// Slot indices (from 0) in the order of HourSeen::slots.
constexpr std::size_t kT1 = 0, kU1 = 1, kT2 = 2, kU2 = 4, kT3 = 5, kT0 = 6;
// The order settles which slot keeps a column that two slots name: the earlier one here, so T1
// goes before T0. Slot 3 is not in the list, so its entries in judged_ and runs_ are never used.
constexpr std::size_t kJudgedSlots[] = {kT1, kU1, kT2, kU2, kT3, kT0};

bool isWind(std::size_t slot) { return slot == kU1 || slot == kU2; }

// ln(U2/U1) in bins of 0.005 from -4 to 4, the outer bins taking all
// beyond: the median to half a per cent, in the same storage for a day as
// for ten years.
constexpr double kBinWidth = 0.005;
constexpr double kLowestLog = -4.0;
// The count follows from the other two constants, (4 - (-4)) / 0.005 = 1600, and has to change
// with either of them.
constexpr std::size_t kBins = 1600;

std::string real(float value) { return shortestReal(value); }

// A derived figure to three significant digits.
std::string figure(double value) {
  // Three digits, a sign, a point and an exponent, as in "-1.23e+308", take far less than 32
  // characters, so nothing is cut off.
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", value);
  return text;
}

// The units a wind is most often logged in by mistake, with the factor
// from m/s.
struct WindUnit {
  // How many of the unit make 1 m/s, so a wind logged in it reads this many times too high.
  double factor;
  std::string_view name;
};
constexpr WindUnit kWindUnits[] = {{1.944, "knots"}, {2.237, "mph"}, {3.6, "km/h"}};

// The unit whose factor lies nearest a ratio found (in the ratio's log), if
// within a quarter of it: stability still moves the found ratio a little.
const WindUnit* unitOf(double factor) {
  const WindUnit* nearest = nullptr;
  // The search starts at the widest distance allowed, ln 1.25, so a ratio farther than that from
  // all units leaves the result null. A ratio of 2.1 lies 0.077 from knots and 0.063 from mph, and
  // mph is returned. The pointer is into the constant table and stays valid.
  double distance = std::log(1.25);
  for (const WindUnit& unit : kWindUnits) {
    const double d = std::fabs(std::log(factor / unit.factor));
    if (d < distance) {
      distance = d;
      nearest = &unit;
    }
  }
  return nearest;
}

}  // namespace

// The control data, the limits and the findings are kept as references, so what is passed here
// must outlive this object.
TowerPhysics::TowerPhysics(const ControlData& control, const PlausibleRanges& ranges,
                           std::string towerFile, Findings& out)
    : control_(control),
      limits_(ranges.limits),
      file_(std::move(towerFile)),
      out_(out),
      ratioBins_(kBins, 0) {
  // When two slots name one column, the reading is judged under the first of them, so that one
  // spike or one stuck sensor is not told twice under two names. With T1 and T0 both on column 3,
  // T1 is judged and T0 is not.
  for (std::size_t k : kJudgedSlots) {
    judged_[k] = true;
    for (std::size_t earlier : kJudgedSlots) {
      if (earlier == k) break;
      if (control.ICOL[earlier] == control.ICOL[k]) judged_[k] = false;
    }
  }
}

void TowerPhysics::add(FindingKind kind, std::int64_t line, std::int64_t column,
                       std::string message) {
  out_.add(file_, {kind, line, column, std::move(message)});
}

void TowerPhysics::hourRead(const HourSeen& hour, std::int64_t line,
                            const HourResult* result) {
  // An hour whose values are not judged has its cause told already (an
  // empty record, a comment line, shifted columns); its HO only repeats it.
  if (result && hour.judged && result->HO > limits_.HO)
    add(FindingKind::HeatFlux, line, 0,
        "HO = " + real(result->HO) + " W/m2 lies beyond what a surface's energy budget allows "
            "(HO " + limitText(limits_.HO, "W/m2") +
            "): the temperatures or the winds of this hour are not what the air held");
  // A run of equal readings needs just the newest hour and is followed at once. A spike also needs
  // the hour after, so judging lags by one: when hour 3 arrives, hour 2 is judged between hours 1
  // and 3.
  follow(hour);
  if (middle_) judge(*middle_, before_ ? &*before_ : nullptr, &hour);
  // The shift comes after the judging, because judge is given pointers into before_ and middle_.
  // On the first hour middle_ is still empty, and so before_ stays empty too.
  before_ = std::move(middle_);
  middle_ = hour;
}

void TowerPhysics::finish() {
  // The last hour has no hour after it, so it is not tested for spikes, but it still counts for
  // the file's winds and temperatures. That is why it is judged before judgeWinds and
  // judgeFahrenheit.
  if (middle_) judge(*middle_, before_ ? &*before_ : nullptr, nullptr);
  before_.reset();
  middle_.reset();
  // A blank hour ends the runs still open, so a sensor stuck up to the end of the data is told as
  // well.
  follow(HourSeen{});
  judgeWinds();
  judgeFahrenheit();
}

void TowerPhysics::judge(const HourSeen& hour, const HourSeen* before, const HourSeen* after) {
  if (!hour.judged) return;
  std::uint8_t spiked = 0;
  // Spikes are looked for just when the three hours have consecutive indices, such as 5, 6 and 7.
  // Across a gap, as in 5, 6 and 9, the air has had time to change and a step proves nothing.
  if (before && after && before->judged && after->judged && hour.index >= 0 &&
      before->index + 1 == hour.index && hour.index + 1 == after->index)
    spiked = spikes(hour, *before, *after);
  between(hour, spiked);

  const Reading& u1 = hour.slots[kU1];
  const Reading& u2 = hour.slots[kU2];
  if (u1.plausible && u2.plausible && u1.value >= limits_.windFloor &&
      u2.value >= limits_.windFloor) {
    // Winds marked as spikes are counted here too; a few of them hardly move a median.
    ++windHours_;
    if (u1.value > u2.value) ++lowerAbove_;
    // For U2/U1 = 1.25 the log is 0.223 and the bin (0.223 + 4) / 0.005 = 844.6, cut to 844.
    const double bin =
        (std::log(static_cast<double>(u2.value) / u1.value) - kLowestLog) / kBinWidth;
    ++ratioBins_[static_cast<std::size_t>(std::clamp(bin, 0.0, kBins - 1.0))];
  }

  bool anyTemperature = false;
  for (std::size_t k : {kT1, kT2, kT3, kT0}) {
    const Reading& t = hour.slots[k];
    // This asks for read and not for plausible: temperatures in degrees Fahrenheit fail the checks
    // made for kelvin, and they are the ones wanted here.
    if (!t.read) continue;
    // The first temperature of the file sets both extremes; otherwise their starting value of 0
    // would pass for a reading.
    if (!anyTemperature && temperatureHours_ == 0) lowestT_ = highestT_ = t.value;
    anyTemperature = true;
    lowestT_ = std::min(lowestT_, t.value);
    highestT_ = std::max(highestT_, t.value);
    // One reading outside 0 to 130 rules out degrees Fahrenheit for the whole file, since the flag
    // is never set back.
    if (t.value < 0.0f || t.value > 130.0f) fahrenheitPossible_ = false;
    if (t.value > 60.0f) aboveSixty_ = true;
  }
  if (anyTemperature) ++temperatureHours_;
}

// Returns a mask with bit k set for each slot k told as a spike, which between uses to leave those
// readings out.
std::uint8_t TowerPhysics::spikes(const HourSeen& hour, const HourSeen& before,
                                  const HourSeen& after) {
  std::uint8_t spiked = 0;
  for (std::size_t k : kJudgedSlots) {
    const Reading& r = hour.slots[k];
    const Reading& a = before.slots[k];
    const Reading& b = after.slots[k];
    if (!judged_[k] || !r.plausible || !a.plausible || !b.plausible) continue;
    // The reading has to leave both neighbours on the same side. With 290, 297, 291 it lies 6 K
    // above the higher one and exceeds 5 K; with 290, 297, 297 the step is 0, for the air has
    // merely warmed.
    const double v = r.value, lo = std::min(a.value, b.value), hi = std::max(a.value, b.value);
    std::string message;
    if (!isWind(k)) {
      const double step = k == kT0 ? limits_.spikeT0 : limits_.spikeT;
      const std::string_view name = k == kT0 ? "spike-T0" : "spike-T";
      if (v - hi > step || lo - v > step)
        message = std::string(kSlotNames[k]) + " = " + real(r.value) + " lies " +
                  figure(v > hi ? v - hi : lo - v) + " K " + (v > hi ? "above" : "below") +
                  " both the hour before (" + real(a.value) + ") and the hour after (" +
                  real(b.value) + "), more than " + std::string(name) + " " +
                  limitText(step, "K") + ": a faulty reading?";
    } else if ((v - hi > limits_.spikeU && v > limits_.spikeUFactor * hi) ||
               (lo - v > limits_.spikeU && lo > limits_.spikeUFactor * v)) {
      // With the default limits a wind of 12 between 2 and 3 comes here, as 12 - 3 = 9 exceeds 5
      // and 12 exceeds 3 * 3. A wind of 9 does not, being no more than three times 3.
      message = std::string(kSlotNames[k]) + " = " + real(r.value) + " m/s is " +
                (v > hi ? "more than " + figure(limits_.spikeUFactor) + " times"
                        : "less than 1/" + figure(limits_.spikeUFactor) + " of") +
                " both the hour before (" + real(a.value) + ") and the hour after (" +
                real(b.value) + "), and more than " + limitText(limits_.spikeU, "m/s") +
                " off them: a faulty reading?";
    }
    if (message.empty()) continue;
    add(FindingKind::Spike, r.line, r.column, std::move(message));
    spiked |= static_cast<std::uint8_t>(1u << k);
  }
  return spiked;
}

void TowerPhysics::between(const HourSeen& hour, std::uint8_t spiked) {
  // A spiked reading is left out, or the same faulty value would be told again as a wrong
  // difference to its neighbour in height.
  auto usable = [&](std::size_t k) { return hour.slots[k].plausible && !(spiked >> k & 1u); };
  const Reading& t0 = hour.slots[kT0];
  const Reading& t1 = hour.slots[kT1];
  if (usable(kT0) && usable(kT1) && control_.ICOL[kT0] != control_.ICOL[kT1]) {
    const double off = static_cast<double>(t0.value) - t1.value;
    if (std::fabs(off) > limits_.surfaceAir)
      add(FindingKind::SurfaceAir, t0.line, t0.column,
          "T0 = " + real(t0.value) + " lies " + figure(std::fabs(off)) + " K " +
              (off > 0 ? "above" : "below") + " T1 = " + real(t1.value) +
              ": no surface is so far off the air above it (surface-air " +
              limitText(limits_.surfaceAir, "K") + ")");
  }
  struct Layer {
    std::size_t lower, upper;
    float Zlower, Zupper;
    std::string_view names;
  };
  const Layer layers[] = {{kT1, kT2, control_.Z1, control_.Z2, "Z1 and Z2"},
                          {kT2, kT3, control_.Z2, control_.Z3, "Z2 and Z3"}};
  for (const Layer& layer : layers) {
    const double dz = static_cast<double>(layer.Zupper) - layer.Zlower;
    // Written as !(dz > 0) so that equal, reversed and NaN heights are all skipped before the
    // division.
    if (!(dz > 0) || !usable(layer.lower) || !usable(layer.upper) ||
        control_.ICOL[layer.lower] == control_.ICOL[layer.upper])
      continue;
    const Reading& low = hour.slots[layer.lower];
    const Reading& high = hour.slots[layer.upper];
    // With 290 K at 2 m and 284 K at 4 m the rate is -6 / 2 = -3 K/m. A negative rate is air
    // cooling with height, a lapse, and a positive one an inversion.
    const double rate = (static_cast<double>(high.value) - low.value) / dz;
    if (std::fabs(rate) > limits_.lapse)
      add(FindingKind::Lapse, high.line, high.column,
          std::string(kSlotNames[layer.upper]) + " = " + real(high.value) + " and " +
              std::string(kSlotNames[layer.lower]) + " = " + real(low.value) + " differ by " +
              figure(std::fabs(rate)) + " K/m between " + std::string(layer.names) +
              ": no air holds such a " + (rate < 0 ? "lapse" : "inversion") + " (lapse " +
              limitText(limits_.lapse, "K/m") + ")");
  }
}

// Carries each judged slot's run on by one hour, or ends it. Hour indices are not looked at, so a
// run counts the hours read and goes on across a gap in the data.
void TowerPhysics::follow(const HourSeen& hour) {
  for (std::size_t k : kJudgedSlots) {
    if (!judged_[k]) continue;
    const Reading& r = hour.slots[k];
    Run& run = runs_[k];
    // A calm is no stuck reading: winds of 0 may last a night.
    if (!hour.judged || !r.plausible || (isWind(k) && r.value == 0.0f)) {
      endRun(k);
      continue;
    }
    if (run.hours > 0 && r.value == run.value) {
      ++run.hours;
      run.lastLine = r.line;
      continue;
    }
    endRun(k);
    // The values go in the order of Run's members: value, first line, column, last line, hours.
    run = {r.value, r.line, r.column, r.line, 1};
  }
}

// A run is told when it ends and not when it reaches the limit, so the message can give its full
// length and last line.
void TowerPhysics::endRun(std::size_t slot) {
  Run& run = runs_[slot];
  // The test for more than 0 hours matters when the limit is set to 0, where a slot without a run
  // would otherwise be told.
  if (run.hours > 0 && static_cast<double>(run.hours) >= limits_.stuck)
    add(FindingKind::Stuck, run.firstLine, run.column,
        std::string(kSlotNames[slot]) + " reads " + real(run.value) + " in each of " +
            std::to_string(run.hours) + " hours in a row, lines " +
            std::to_string(run.firstLine) + " to " + std::to_string(run.lastLine) +
            ": is the sensor stuck? (stuck " + limitText(limits_.stuck, "hours") + ")");
  run = Run{};
}

void TowerPhysics::judgeWinds() {
  // The test for 0 is needed apart from the limit, since file-hours may be set to 0 and there is
  // no median of nothing.
  if (windHours_ == 0 || static_cast<double>(windHours_) < limits_.fileHours) return;
  std::int64_t below = 0;
  // Walks up the bins until more than half of the hours lie in or below the current one. If 24
  // hours fill three bins with 10, 5 and 9, the first is passed (20 <= 24) and the second holds
  // the median (30 > 24).
  std::size_t bin = 0;
  while (bin + 1 < kBins && 2 * (below + ratioBins_[bin]) <= windHours_) below += ratioBins_[bin++];
  // Takes the middle of the bin: bin 844 gives exp(-4 + 844.5 * 0.005) = 1.249.
  const double found = std::exp(kLowestLog + (static_cast<double>(bin) + 0.5) * kBinWidth);

  // In neutral air the wind grows with the logarithm of height over the
  // roughness length: U2/U1 = ln(Z2/Z0)/ln(Z1/Z0).
  const double Z0 = control_.Z0, Z1 = control_.Z1, Z2 = control_.Z2;
  // In this order of heights both logarithms are positive and the expected ratio is above 1.
  // Otherwise the order of the winds is still judged, but not their ratio.
  const bool profile = Z0 > 0 && Z1 > Z0 && Z2 > Z1;
  const double expected = profile ? std::log(Z2 / Z0) / std::log(Z1 / Z0) : 0.0;
  const std::string hours = std::to_string(windHours_) + " hours with both winds " +
                            limitText(limits_.windFloor, "m/s") + " or more";
  const std::string profileText =
      profile ? "a logarithmic profile over Z0 = " + real(control_.Z0) + " m gives " +
                    figure(expected) + " between Z1 = " + real(control_.Z1) + " m and Z2 = " +
                    real(control_.Z2) + " m"
              : std::string();

  if (static_cast<double>(lowerAbove_) > limits_.windOrder * static_cast<double>(windHours_)) {
    // Swapped winds give about the inverse of the profile's ratio, U1 in
    // another unit the profile's ratio over that unit's factor: over the
    // usual heights the two lie too near each other to tell apart, so a
    // unit that fits is named beside the swap.
    std::string cause = "are the anemometers, or the column slots of U1 and U2, swapped?";
    // If U1 is in another unit, the ratio found is the expected one divided by the unit's factor,
    // so expected / found gives the factor back: 1.5 / 0.77 = 1.95, near knots.
    if (profile)
      if (const WindUnit* unit = unitOf(expected / found))
        cause += " Or is U1 in " + std::string(unit->name) + " (1 m/s is " +
                 limitText(unit->factor, unit->name) + ")?";
    add(FindingKind::WindOrder, 0, 0,
        "U1 is above U2 in " + std::to_string(lowerAbove_) + " of the " + hours +
            ", and U2/U1 is " + figure(found) + " in their median" +
            (profile ? ", where " + profileText : std::string()) + ": " + cause);
    // Winds in the wrong order also miss the expected ratio, so the check below would tell the
    // same cause twice.
    return;
  }
  if (!profile) return;
  const double factor = found / expected;
  // The limit holds both ways: with 1.6, factors from 1 / 1.6 = 0.625 to 1.6 pass.
  if (factor <= limits_.windRatio && factor * limits_.windRatio >= 1.0) return;
  std::string cause;
  // A factor below 1 means U1 reads too high, and is inverted because the unit factors are all
  // above 1: 0.5 becomes 2, which is nearest to knots.
  const WindUnit* unit = unitOf(factor > 1 ? factor : 1 / factor);
  if (unit) {
    const std::string fast = factor > 1 ? "U2" : "U1", slow = factor > 1 ? "U1" : "U2";
    cause = ", as if " + fast + " were in " + std::string(unit->name) + " and " + slow +
            " in m/s (1 m/s is " + limitText(unit->factor, unit->name) + ")";
  } else {
    cause = "; are both winds in m/s, and Z0, Z1 and Z2 as the tower stands?";
  }
  add(FindingKind::WindRatio, 0, 0,
      "U2/U1 is " + figure(found) + " in the median of the " + hours + ", where " +
          profileText + ": " + figure(factor) + " times that (wind-ratio " +
          limitText(limits_.windRatio, "") + ")" + cause);
}

void TowerPhysics::judgeFahrenheit() {
  // Air and surface in kelvin never lie below 130; in degrees Celsius never
  // above 60. A file of temperatures between 0 and 130, some above 60, is
  // in degrees Fahrenheit, and every warning of its temperatures says only
  // that.
  if (!fahrenheitPossible_ || !aboveSixty_ ||
      static_cast<double>(temperatureHours_) < limits_.fileHours)
    return;
  // TowerQuality makes findings of these two kinds hour by hour, before the file as a whole can be
  // judged, so they can be taken back no earlier than here.
  out_.withdraw(FindingKind::Temperature);
  out_.withdraw(FindingKind::Celsius);
  add(FindingKind::Fahrenheit, 0, 0,
      "every temperature of the " + std::to_string(temperatureHours_) + " hours lies between " +
          real(lowestT_) + " and " + real(highestT_) +
          ", within 0 to 130 and some above 60: degrees Fahrenheit? The program needs kelvin, "
          "(F - 32) * 5/9 + 273.15");
}
