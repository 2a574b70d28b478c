// The years of a record of hours: the day numbers begin again at 1 each
// year, so a day well below the one before begins the next year.
#pragma once

#include <cstdint>

struct YearCount {
  std::int32_t years{0};    // the years begun after the first
  double daysBefore{0.0};   // the days of those years, as their last days number them
  std::int32_t previous{0};
  bool started{false};

  void next(std::int32_t IDAY) {
    if (started && std::int64_t{previous} - IDAY > 300) {
      ++years;
      daysBefore += previous;
    }
    previous = IDAY;
    started = true;
  }
};
