// The limits of the physical checks, their names and the reasons for their
// defaults.
#include "check/limits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// The defaults are set in PhysicalLimits; the reasons stand here.
//
// spike-T 5 K: air near the ground warms or cools by a few kelvin in an hour
//   at most (sunrise, a front), and a front does not come back the next
//   hour; a reading 5 K off both its neighbours is a faulty one.
// spike-T0 10 K: a surface follows sun and cloud faster than the air, and
//   its hourly means may swing twice as far.
// spike-U 5 m/s, factor 3: hourly mean winds change by a few m/s from hour
//   to hour; a reading more than three times (or less than a third of) both
//   neighbours and 5 m/s away from them is a faulty one. Both conditions
//   are needed: a light wind may triple without meaning anything.
// stuck 12 hours: no working sensor gives the same reading to the last
//   digit of its field for half a day; calms (winds of 0) are excepted.
// wind-floor 0.5 m/s: below it cup anemometers stall and the ratio of two
//   winds says nothing.
// file-hours 24: a judgement over the whole file wants a day of usable hours.
// wind-order 0.5: the wind grows with height in every hour but a few, so
//   the lower wind above the upper one in most hours means swapped sensors.
// wind-ratio 1.6: in neutral air U2/U1 is ln(Z2/Z0)/ln(Z1/Z0); stability
//   moves the median of a record by some 30 % and a roughness length is
//   seldom known better than within a factor of a few, which moves the
//   ratio by another 20 %. A wind in knots (1.944), mph (2.237) or km/h
//   (3.6) lies beyond that.
// surface-air 30 K: dry ground in full sun is up to 20 to 30 K warmer than
//   the air at 2 m, a clear night cools it some 10 K below; beyond 30 K no
//   surface is.
// lapse 2 K/m: the air over a few metres near the ground holds lapses and
//   inversions of some tenths of a kelvin per metre, a kelvin per metre only
//   in its lowest metre or over polar snow.
// HO 1000 W/m2: the sun gives at most some 1000 W/m2 at the ground and the
//   net radiation, of which the sensible heat flux is a part, stays below
//   900; an HO above 1000 no surface's energy budget allows.
// long-record 1.5: a record half again as long as the columns its format
//   reads holds fields the format does not describe.
constexpr LimitName kLimits[] = {
    {"spike-T", &PhysicalLimits::spikeT, "K",
     "an air temperature's step off both neighbouring hours"},
    {"spike-T0", &PhysicalLimits::spikeT0, "K",
     "the surface temperature's step off both neighbours"},
    {"spike-U", &PhysicalLimits::spikeU, "m/s",
     "a wind's step off both neighbouring hours, and ..."},
    {"spike-U-factor", &PhysicalLimits::spikeUFactor, "",
     "... by this factor, up or down"},
    {"stuck", &PhysicalLimits::stuck, "hours",
     "hours in a row of the same reading (calms excepted)"},
    {"wind-floor", &PhysicalLimits::windFloor, "m/s",
     "the lowest winds of an hour that the profile uses"},
    {"file-hours", &PhysicalLimits::fileHours, "hours",
     "the fewest hours for a judgement over the whole file"},
    {"wind-order", &PhysicalLimits::windOrder, "",
     "the share of hours with U1 above U2 that means swapped"},
    {"wind-ratio", &PhysicalLimits::windRatio, "",
     "the factor off the logarithmic profile's U2/U1"},
    {"surface-air", &PhysicalLimits::surfaceAir, "K",
     "the largest difference between T0 and T1"},
    {"lapse", &PhysicalLimits::lapse, "K/m",
     "the largest temperature difference between two heights"},
    {"HO", &PhysicalLimits::HO, "W/m2",
     "the largest HO a surface's energy budget allows"},
    {"long-record", &PhysicalLimits::longRecord, "",
     "a record's length over the columns the format reads"},
};

}  // namespace

std::string limitText(double value, std::string_view unit) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return std::string(text) + (unit.empty() ? "" : " " + std::string(unit));
}

std::span<const LimitName> limitNames() { return kLimits; }

bool PhysicalLimits::set(std::string_view setting, std::string& problem) {
  const std::size_t equals = setting.find('=');
  if (equals == std::string_view::npos) {
    problem = "a limit is NAME=VALUE, not '" + std::string(setting) + "'";
    return false;
  }
  const std::string_view name = setting.substr(0, equals);
  const LimitName* found = nullptr;
  for (const LimitName& limit : kLimits)
    if (limit.name == name) found = &limit;
  if (!found) {
    std::string names;
    for (const LimitName& limit : kLimits)
      names += (names.empty() ? "" : ", ") + std::string(limit.name);
    problem = "no limit is named '" + std::string(name) + "' (" + names + ")";
    return false;
  }
  const std::string text(setting.substr(equals + 1));
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !std::isfinite(value) || value < 0) {
    problem = "the limit " + std::string(name) + " needs a number of 0 or more, not '" + text +
              "'";
    return false;
  }
  this->*(found->member) = value;
  return true;
}

std::string limitList() {
  const PhysicalLimits defaults;
  std::string out;
  for (const LimitName& limit : kLimits) {
    std::string entry =
        "  " + std::string(limit.name) + "=" + limitText(defaults.*(limit.member), limit.unit);
    entry.resize(std::max<std::size_t>(entry.size() + 1, 24), ' ');
    out += entry + std::string(limit.meaning) + "\n";
  }
  return out;
}
