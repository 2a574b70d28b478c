// Per-record costs of a run, one benchmark per step an hour goes through.
#include <benchmark/benchmark.h>

#include "flux/hour.h"
#include "flux/records.h"

namespace {

ControlData towerControl() {
  ControlData control;
  control.Z0 = 0.01f;
  control.Z1 = 2.0f;
  control.Z2 = 10.0f;
  control.Z3 = 20.0f;
  control.ICOL = {1, 2, 3, 4, 5, 6, 7};
  return control;
}

// A summer afternoon: 2 m warmer than 10 m, so the whole profile method runs.
HourRecord unstableHour() {
  HourRecord record;
  record.IDAY = 182;
  record.IHOUR = 14;
  record.V = {300.0f, 3.0f, 299.0f, 123.0f, 4.0f, 298.5f, 301.0f};
  return record;
}

// A night with an inversion: the hour stops at the stability test.
HourRecord stableHour() {
  HourRecord record;
  record.IDAY = 182;
  record.IHOUR = 2;
  record.V = {286.4f, 1.8f, 287.3f, 91.5f, 2.3f, 287.8f, 285.1f};
  return record;
}

void computeHourBench(benchmark::State& state, HourRecord record) {
  const RunConstants constants = makeRunConstants();
  const ControlData control = towerControl();
  for (auto _ : state) {
    benchmark::DoNotOptimize(record);
    HourResult result = computeHour(constants, control, record);
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations());
}

void ComputeHourUnstable(benchmark::State& state) { computeHourBench(state, unstableHour()); }
void ComputeHourStable(benchmark::State& state) { computeHourBench(state, stableHour()); }

}  // namespace

BENCHMARK(ComputeHourUnstable);
BENCHMARK(ComputeHourStable);

BENCHMARK_MAIN();
