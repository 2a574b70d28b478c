// Sweeps of 32-bit reals for the tests of the decimal conversions: a check
// run on every bit pattern of a sequence, spread over the machine's cores.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Runs check on the float of every pattern(i), i below total, and reports
// the first few texts it returns that are not empty, with their patterns.
inline void checkFloats(std::uint64_t total,
                        const std::function<std::uint32_t(std::uint64_t)>& pattern,
                        const std::function<std::string(float)>& check) {
  unsigned workers = std::max(1u, std::min(16u, std::thread::hardware_concurrency()));
  std::mutex lock;
  std::vector<std::string> failures;
  std::vector<std::thread> threads;
  for (unsigned w = 0; w < workers; ++w) {
    threads.emplace_back([&, w] {
      for (std::uint64_t i = w; i < total; i += workers) {
        const std::uint32_t bits = pattern(i);
        std::string failure = check(std::bit_cast<float>(bits));
        if (failure.empty()) continue;
        std::lock_guard<std::mutex> guard(lock);
        if (failures.size() < 10) {
          char shown[16];
          std::snprintf(shown, sizeof shown, "%08X", bits);
          failures.push_back(std::string(shown) + ": " + failure);
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  for (const auto& f : failures) ADD_FAILURE() << f;
}

// The sequences the sweeps walk: the temperatures and their layer means lie
// in [256, 512), gradients and small fluxes in [2^-5, 2^-4); a stride prime
// to the significand's width reaches every exponent, the subnormals and the
// integers beyond 2^24 among them.
inline std::uint32_t binadePattern(std::uint32_t start, std::uint64_t i) {
  return start + static_cast<std::uint32_t>(i);
}
constexpr std::uint32_t kTemperatureBinade = 0x43800000u;
constexpr std::uint32_t kGradientBinade = 0x3D000000u;
constexpr std::uint64_t kBinadeSize = std::uint64_t{1} << 23;
constexpr std::uint64_t kStride = 4099;
constexpr std::uint64_t kStrideCount = 0x7F800000u / kStride + 1;
