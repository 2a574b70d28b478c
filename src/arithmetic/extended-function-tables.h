// The constants the logarithm and the arc tangent of extended numbers are
// reduced with: short factors, and 128-bit values of their logarithms and
// of the arc tangents of the steps between 0 and 1.
#pragma once

#include <array>
#include <cstdint>

// A number in [0, 1) to 128 bits: (high * 2^64 + low) / 2^128, the nearest
// such number to the value it stands for.
struct WideFraction {
  std::uint64_t high{0};
  std::uint64_t low{0};
};

// The logarithm splits the significand m (in [1, 2)) into 256 intervals
// around 1 + i/256; m times the interval's factor c(i), about 256/(256 + i)
// and kept to 24 bits so that the product stays exact, lies within 2^-9 of 1.
constexpr int kLogarithmIntervals = 256;
constexpr int kLogarithmFactorBits = 24;
constexpr std::uint64_t logarithmFactor(int i) {
  const std::uint64_t step = kLogarithmIntervals + i;
  return ((std::uint64_t{kLogarithmIntervals} << kLogarithmFactorBits) + step / 2) / step;
}

// -ln c(i) for each interval.
extern const std::array<WideFraction, kLogarithmIntervals> kLogarithmOfFactorInverse;

// ln 2.
constexpr WideFraction kLn2{0xB17217F7D1CF79ABu, 0xC9E3B39803F2F6AFu};

// atan(j/256) for j = 0..256; the last is pi/4, whose bits are also those
// of pi/2 to 127 fractional bits.
constexpr int kArcTangentSteps = 256;
extern const std::array<WideFraction, kArcTangentSteps + 1> kArcTangentOfStep;
