// Random hours for the tests that hold one computation of the hour against
// another: control data and tower records drawn to reach every step, its
// failures and the values next to a rounding boundary.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>

#include "flux/hour-bits.h"
#include "flux/records.h"
#include "io/report.h"

// What an hour gives: its stored results bit for bit, or its report.
inline std::string outcome(const std::function<HourResult()>& compute) {
  try {
    return storedBits(compute());
  } catch (const RunReport& report) {
    return report.code + " " + report.message;
  }
}

// Random control data and hours: mostly towers as they are, now and then a
// height or a value that makes some step fail, or a value at the edges of
// the 32-bit range. Near boundaries, the heights are any 32-bit values and
// the temperatures are chosen so that TH2 - TH1 and DTHDZ nearly cancel
// and the stability is near neutral: the stored values then sit next to a
// rounding boundary of the 32-bit format far more often.
class RandomHours {
 public:
  explicit RandomHours(std::uint64_t seed, bool nearBoundaries = false)
      : random_(seed), nearBoundaries_(nearBoundaries) {}

  ControlData control() {
    if (nearBoundaries_) return boundaryControl();
    ControlData c;
    const float Z0s[] = {0.01f, 0.1f, 0.5f, 0.03f};
    const float Z1s[] = {2.0f, 1.5f, 10.0f, 4.0f};
    const float Z2s[] = {10.0f, 20.0f, 60.0f, 8.0f};
    c.Z0 = Z0s[pick(4)];
    c.Z1 = Z1s[pick(4)];
    c.Z2 = Z2s[pick(4)];
    c.Z3 = chance(0.5) ? 20.0f : 100.0f;
    if (chance(0.3)) {
      switch (pick(8)) {
        case 0: c.Z0 = 0.0f; break;
        case 1: c.Z0 = -0.01f; break;
        case 2: c.Z2 = c.Z1; break;
        case 3: c.Z1 = -c.Z1; break;
        case 4: c.Z3 = 0.0f; break;
        case 5: c.Z1 = 0.0f; break;
        case 6: c.Z0 = 1e-42f; break;
        default: std::swap(c.Z1, c.Z2); break;
      }
    }
    c.ICOL = {1, 2, 3, 4, 5, 6, 7};
    if (chance(0.3)) std::shuffle(c.ICOL.begin(), c.ICOL.end(), random_);
    return c;
  }

  HourRecord record(const ControlData& c) {
    if (nearBoundaries_) return boundaryRecord(c);
    HourRecord r;
    r.IDAY = static_cast<std::int32_t>(pick(365)) + 1;
    r.IHOUR = static_cast<std::int32_t>(pick(24)) + 1;
    const float T1 = uniform(260.0f, 315.0f);
    const float U1 = chance(0.03) ? 0.0f : uniform(0.2f, 12.0f);
    float quantity[7] = {T1,
                         U1,
                         T1 + uniform(-3.0f, 1.0f),
                         uniform(-50.0f, 500.0f),
                         chance(0.05) ? U1 : U1 + uniform(-1.0f, 4.0f),
                         T1 + uniform(-4.0f, 2.0f),
                         T1 + uniform(-5.0f, 8.0f)};
    if (chance(0.05)) {
      const float kEdges[] = {3.0e38f, -3.0e38f, 1e-40f, -0.0f, 0.0f, -300.0f,
                              std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::signaling_NaN()};
      quantity[pick(7)] = kEdges[pick(9)];
    }
    for (int k = 0; k < 7; ++k) r.V[static_cast<std::size_t>(c.ICOL[k] - 1)] = quantity[k];
    return r;
  }

 private:
  ControlData boundaryControl() {
    ControlData c;
    c.Z0 = uniform(1e-4f, 1.0f);
    c.Z1 = uniform(0.5f, 20.0f);
    c.Z2 = c.Z1 + uniform(0.5f, 80.0f);
    c.Z3 = uniform(5.0f, 120.0f);
    c.ICOL = {1, 2, 3, 4, 5, 6, 7};
    return c;
  }

  // GAMMA as the computation takes it, and differences from exact
  // cancellation down to a few units of the 32-bit format.
  float nearlyCancelling(float base, float lapse) {
    const float small = chance(0.5) ? uniform(-0.05f, 0.05f) : uniform(-1e-4f, 1e-4f);
    return base - lapse + small;
  }

  HourRecord boundaryRecord(const ControlData& c) {
    constexpr float GAMMA = 0.0098f;
    HourRecord r;
    r.IDAY = static_cast<std::int32_t>(pick(365)) + 1;
    r.IHOUR = static_cast<std::int32_t>(pick(24)) + 1;
    const float T1 = uniform(260.0f, 315.0f);
    const float U1 = uniform(0.2f, 12.0f);
    const float T0 = T1 + uniform(-5.0f, 8.0f);
    // Winds from calm to a strong shear: near-neutral hours have a large
    // shear against a small temperature difference.
    const float U2 = U1 + (chance(0.5) ? uniform(0.0f, 20.0f) : uniform(-1.0f, 4.0f));
    r.V = {T1,
           U1,
           nearlyCancelling(T1, GAMMA * (c.Z2 - c.Z1)),
           uniform(-50.0f, 500.0f),
           U2,
           nearlyCancelling(T0, GAMMA * c.Z3),
           T0};
    return r;
  }

  std::size_t pick(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }
  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }
  float uniform(float low, float high) {
    return std::uniform_real_distribution<float>(low, high)(random_);
  }
  std::mt19937_64 random_;
  bool nearBoundaries_;
};


// How many hours such a test takes: a CI-sized sample by default; the
// timing kit's agreement run sets a larger scale.
inline std::uint64_t agreementSample(std::uint64_t base) {
  const char* scale = std::getenv("TOWERFLUX_AGREEMENT_SCALE");
  return base * (scale ? std::strtoull(scale, nullptr, 10) : 1);
}
