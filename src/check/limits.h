// The limits of the physical checks: the steps, counts and ratios beyond
// which a tower's readings are told as faulty, each with a name a user can
// change it by.
#pragma once

#include <span>
#include <string>
#include <string_view>

struct PhysicalLimits {
  double spikeT{5.0};          // K: an air temperature leaving both neighbours
  double spikeT0{10.0};        // K: the surface temperature leaving both neighbours
  double spikeU{5.0};          // m/s: a wind leaving both neighbours by at least this ...
  double spikeUFactor{3.0};    // ... and by this factor
  double stuck{12.0};          // hours of the same reading in a row
  double windFloor{0.5};       // m/s: lower winds take no part in the profile
  double fileHours{24.0};      // hours a judgement over the whole file needs
  double windOrder{0.5};       // share of hours with U1 above U2
  double windRatio{1.6};       // factor between the found and the expected U2/U1
  double surfaceAir{30.0};     // K: between T0 and T1
  double lapse{2.0};           // K/m: between two heights
  double HO{1000.0};           // W/m2: the most a surface's energy budget gives
  double longRecord{1.5};      // a record this many times longer than the format reads

  // Takes "NAME=VALUE"; false with the reason when it is none such.
  bool set(std::string_view setting, std::string& problem);
};

// One limit as a user names and reads it.
struct LimitName {
  std::string_view name;   // as given to --limit
  double PhysicalLimits::*member;
  std::string_view unit;   // "K", "m/s", "hours", "" for a plain number
  std::string_view meaning;
};

std::span<const LimitName> limitNames();

// A limit's value as the check shows it, with its unit: "5 K", "1.6".
std::string limitText(double value, std::string_view unit);

// "spike-T=5 K" and so on, one line each, indented by two blanks: the
// limits with their defaults, for the help.
std::string limitList();
