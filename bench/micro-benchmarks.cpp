// Per-record costs of a run, one benchmark per step an hour goes through.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "driver/control.h"
#include "io/input-connection.h"
#include "output/ascii-file.h"
#include "write/edit-output.h"

#include "arithmetic/extended-functions.h"
#include "flux/hour.h"
#include "flux/records.h"
#include "output/binary-file.h"
#include "output/binary-hour.h"
#include "output/framing.h"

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

// An unstable hour as the run computes it after its first one: the terms of
// the control data are kept.
void ComputeHourUnstableKeptTerms(benchmark::State& state) {
  const RunConstants constants = makeRunConstants();
  const ControlData control = towerControl();
  ControlTerms terms;
  HourRecord record = unstableHour();
  for (auto _ : state) {
    benchmark::DoNotOptimize(record);
    HourResult result = computeHour(constants, control, terms, record);
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations());
}

// A year of a tower's hours as the benchmark data hold them: each value a
// number of hundredths, days with a diurnal cycle whose sunny hours are
// unstable (four in ten) and whose nights have an inversion. A single hour
// repeated would let the branch predictor learn every data-dependent test
// of the double pass, which real data do not allow.
std::vector<HourRecord> towerYear() {
  std::vector<HourRecord> hours;
  std::uint64_t seed = 20240517;
  auto unit = [&] {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    return static_cast<double>(seed >> 11) * 0x1p-53;
  };
  auto hundredths = [](double v) {
    return static_cast<float>(std::floor(v * 100.0 + 0.5) / 100.0);
  };
  for (int i = 0; i < 8760; ++i) {
    HourRecord r;
    r.IDAY = i / 24 + 1;
    r.IHOUR = i % 24 + 1;
    const bool sunny = r.IHOUR >= 9 && r.IHOUR <= 18 && unit() < 0.95;
    const double T1 = 283.15 + 6.0 * std::sin((r.IHOUR - 9) * 0.2618) + unit();
    const double lapse = sunny ? 0.10 + 0.8 * unit() : -0.04 - 1.5 * unit();
    const double U1 = 0.5 + 6.0 * unit();
    r.V = {hundredths(T1),          hundredths(U1),       hundredths(T1 - lapse),
           hundredths(1000 + 30 * unit()), hundredths(U1 * (1.2 + 0.5 * unit())),
           hundredths(T1 - 1.5 * lapse), hundredths(T1 + (sunny ? 1.0 : -1.0) * unit())};
    hours.push_back(r);
  }
  return hours;
}

// The hours of a tower year in their order, the control terms kept, as a
// run computes them.
void ComputeHoursOfATowerYear(benchmark::State& state) {
  const RunConstants constants = makeRunConstants();
  const ControlData control = towerControl();
  const std::vector<HourRecord> hours = towerYear();
  ControlTerms terms;
  std::size_t n = 0;
  for (auto _ : state) {
    HourResult result = computeHour(constants, control, terms, hours[n]);
    benchmark::DoNotOptimize(result);
    n = n + 1 == hours.size() ? 0 : n + 1;
  }
  state.SetItemsProcessed(state.iterations());
}

HourResult unstableResult() {
  return computeHour(makeRunConstants(), towerControl(), unstableHour());
}

// The writers work on their fixed file names in the current directory, so a
// writing benchmark runs inside a scratch directory of its own.
struct ScratchDirectory {
  std::filesystem::path previous;
  std::filesystem::path path;
  ScratchDirectory() : previous(std::filesystem::current_path()) {
    char pattern[] = "/tmp/towerflux-micro.XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) {
      throw std::filesystem::filesystem_error(
          "cannot make a scratch directory", pattern,
          std::error_code(errno, std::generic_category()));
    }
    path = made;
    std::filesystem::current_path(path);
  }
  ~ScratchDirectory() {
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(path);
  }
};

// One hour's framed record in memory: the 32 data bytes and their frame.
void BinaryRecordEncode(benchmark::State& state) {
  const HourResult result = unstableResult();
  std::array<std::uint8_t, framedSize(kHourDataBytes)> framed{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(result);
    const HourBytes data = encodeHourResult(result);
    std::size_t count = frameRecord(data, framed);
    benchmark::DoNotOptimize(framed.data());
    benchmark::DoNotOptimize(count);
  }
  state.SetItemsProcessed(state.iterations());
}

// One hour through the TOWER.BIN writer, its share of the 1024-byte block
// writes included. The file is started afresh now and then, outside the
// timing, so a long benchmark does not fill the disk.
void BinaryRecordWrite(benchmark::State& state) {
  constexpr std::int64_t kRecordsPerFile = 1 << 20;
  ScratchDirectory scratch;
  const HourResult result = unstableResult();
  auto file = std::make_unique<BinaryOutputFile>();
  file->connect();
  std::int64_t inFile = 0;
  for (auto _ : state) {
    file->writeRecord(result);
    if (++inFile == kRecordsPerFile) {
      state.PauseTiming();
      file->close();
      std::filesystem::remove(BinaryOutputFile::kName);
      file = std::make_unique<BinaryOutputFile>();
      file->connect();
      inFile = 0;
      state.ResumeTiming();
    }
  }
  file->close();
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(framedSize(kHourDataBytes)));
}

// The three record forms of the timing runs, each one line of the same hour.
struct RecordForm {
  const char* format;
  const char* line;
};

constexpr RecordForm kFixedForm = {
    "(2I3,7F8.2)", "182 14  300.00    3.00  299.00  123.00    4.00  298.50  301.00\r\n"};
constexpr RecordForm kCommaForm = {
    "(2I5,7F10.0)", "182,14,300.00,3.00,299.00,123.00,4.00,298.50,301.00\r\n"};
constexpr RecordForm kWideForm = {
    "(2I5,7E16.8)",
    "  182   14  0.30000000E+03  0.30000000E+01  0.29900000E+03  0.12300000E+03"
    "  0.40000000E+01  0.29850000E+03  0.30100000E+03\r\n"};

ControlData formControl(const RecordForm& form) {
  ControlData control = towerControl();
  control.FMTLINE.fill(' ');
  std::memcpy(control.FMTLINE.data(), form.format, std::strlen(form.format));
  return control;
}

// One tower record through TowerReader: the walk over the prepared format,
// the field reading and the number conversion, with its share of the block
// reads. The file holds many records; at its end it is connected afresh,
// outside the timing.
void readTowerRecordBench(benchmark::State& state, const RecordForm& form) {
  constexpr int kRecordsPerFile = 100000;
  ScratchDirectory scratch;
  {
    std::string lines;
    for (int i = 0; i < kRecordsPerFile; ++i) lines += form.line;
    std::FILE* file = std::fopen("TOWER.MET", "wb");
    std::fwrite(lines.data(), 1, lines.size(), file);
    std::fclose(file);
  }
  const ControlData control = formControl(form);
  auto unit = std::make_unique<InputConnection>();
  connectInputFile(*unit, "TOWER.MET");
  auto reader = std::make_unique<TowerReader>(*unit, control);
  HourRecord record;
  for (auto _ : state) {
    if (!reader->readTowerRecord(record)) {
      state.PauseTiming();
      closeInput(*unit);
      unit = std::make_unique<InputConnection>();
      connectInputFile(*unit, "TOWER.MET");
      reader = std::make_unique<TowerReader>(*unit, control);
      state.ResumeTiming();
      reader->readTowerRecord(record);
    }
    benchmark::DoNotOptimize(record);
  }
  closeInput(*unit);
  state.SetItemsProcessed(state.iterations());
}

void ReadTowerRecordFixed(benchmark::State& state) { readTowerRecordBench(state, kFixedForm); }
void ReadTowerRecordComma(benchmark::State& state) { readTowerRecordBench(state, kCommaForm); }
void ReadTowerRecordWide(benchmark::State& state) { readTowerRecordBench(state, kWideForm); }

// The 70 characters of the hourly line alone, in memory, over results that
// vary from hour to hour as a run's do: stable and unstable hours, heat
// fluxes of either sign, a few fields of one digit before the point and
// some of four.
void HourlyLineEdit(benchmark::State& state) {
  std::array<std::array<float, 6>, 256> hours{};
  std::uint64_t seed = 20260101;
  auto unit = [&] {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    return static_cast<float>(seed >> 40) / 16777216.0f;
  };
  for (auto& v : hours) {
    v = {1.4f + unit(), 1.5f + 8 * unit(), 285 + 15 * unit(), 285 + 15 * unit(),
         0.6f * unit() - 0.3f, 500 * unit() - 100};
  }
  char line[70];
  std::size_t n = 0;
  for (auto _ : state) {
    editHourlyLine(182, static_cast<std::int32_t>(n % 24 + 1), hours[n], line);
    benchmark::DoNotOptimize(line);
    n = (n + 1) % hours.size();
  }
  state.SetItemsProcessed(state.iterations());
}

// One 72-byte line through the TOWER.ASC writer, its share of the block
// writes included; the file is started afresh now and then, as for the
// binary file.
void AsciiLineWrite(benchmark::State& state) {
  constexpr std::int64_t kLinesPerFile = 1 << 20;
  ScratchDirectory scratch;
  const HourResult result = unstableResult();
  auto file = std::make_unique<AsciiOutputFile>();
  file->connect();
  std::int64_t inFile = 0;
  for (auto _ : state) {
    file->writeRecord(result);
    if (++inFile == kLinesPerFile) {
      state.PauseTiming();
      file->close();
      std::filesystem::remove(AsciiOutputFile::kName);
      file = std::make_unique<AsciiOutputFile>();
      file->connect();
      inFile = 0;
      state.ResumeTiming();
    }
  }
  file->close();
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * 72);
}

// The logarithm and arc tangent in integer arithmetic against the host
// library's long double ones, on the arguments an unstable hour gives them:
// height ratios, (1 + X)/2 and (1 + X^2)/2 with X a little above 1, and X.
struct FunctionArguments {
  std::array<ExtendedBits, 256> bits{};
  std::array<long double, 256> values{};
};

FunctionArguments functionArguments(bool logarithm) {
  FunctionArguments a;
  std::uint64_t state = 20261224;
  for (std::size_t n = 0; n < a.bits.size(); ++n) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    const long double unit = static_cast<long double>(state >> 11) / 9007199254740992.0L;
    long double x;
    if (!logarithm) {
      x = 1 + 9 * unit;
    } else if (n % 3 == 0) {
      x = std::pow(10.0L, -3 + 9 * unit);
    } else {
      const long double X = 1 + 1e-3L * unit;
      x = n % 3 == 1 ? (1 + X) / 2 : (1 + X * X) / 2;
    }
    a.values[n] = x;
    std::memcpy(&a.bits[n].significand, &x, 8);
    std::memcpy(&a.bits[n].signExponent, reinterpret_cast<const char*>(&x) + 8, 2);
  }
  return a;
}

void bitsFunctionBench(benchmark::State& state, ExtendedBits (*f)(ExtendedBits), bool logarithm) {
  const FunctionArguments a = functionArguments(logarithm);
  std::size_t n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f(a.bits[n]));
    n = (n + 1) % a.bits.size();
  }
  state.SetItemsProcessed(state.iterations());
}

void hostFunctionBench(benchmark::State& state, long double (*f)(long double), bool logarithm) {
  const FunctionArguments a = functionArguments(logarithm);
  std::size_t n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f(a.values[n]));
    n = (n + 1) % a.values.size();
  }
  state.SetItemsProcessed(state.iterations());
}

void LogarithmBits(benchmark::State& state) { bitsFunctionBench(state, logarithmBits, true); }
void ArcTangentBits(benchmark::State& state) { bitsFunctionBench(state, arcTangentBits, false); }
void HostLogl(benchmark::State& state) {
  hostFunctionBench(state, [](long double x) { return logl(x); }, true);
}
void HostAtanl(benchmark::State& state) {
  hostFunctionBench(state, [](long double x) { return atanl(x); }, false);
}

}  // namespace

BENCHMARK(LogarithmBits);
BENCHMARK(HostLogl);
BENCHMARK(ArcTangentBits);
BENCHMARK(HostAtanl);
BENCHMARK(ReadTowerRecordFixed);
BENCHMARK(ReadTowerRecordComma);
BENCHMARK(ReadTowerRecordWide);
BENCHMARK(ComputeHourUnstable);
BENCHMARK(ComputeHourUnstableKeptTerms);
BENCHMARK(ComputeHourStable);
BENCHMARK(ComputeHoursOfATowerYear);
BENCHMARK(BinaryRecordEncode);
BENCHMARK(BinaryRecordWrite);
BENCHMARK(HourlyLineEdit);
BENCHMARK(AsciiLineWrite);

BENCHMARK_MAIN();
