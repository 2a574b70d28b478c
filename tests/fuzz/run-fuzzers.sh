#!/usr/bin/env bash
# Builds the fuzz targets in build-fuzz/ with clang and runs each for the
# given number of seconds (default 60) from its committed seed corpus,
# printing how many inputs each executed. A finding stops that target, keeps
# the input as build-fuzz/findings/<target>/crash-* and fails the script.
#
#   tests/fuzz/run-fuzzers.sh [SECONDS] [TARGET...]
#   FUZZ_JOBS=N      run N targets at a time (default: one per core)
#   FUZZ_WORKERS=N   parallel workers inside each target (default 1)
#   FUZZ_NO_BUILD=1  use the targets already built (for several runs at once)
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(free-form format edit run hour decimal)

if [ -z "${FUZZ_NO_BUILD:-}" ]; then
  compiler=$(command -v clang++-14 || command -v clang++)
  cmake --preset fuzz -DCMAKE_CXX_COMPILER="$compiler" >/dev/null
  cmake --build --preset fuzz -j "$(nproc)" >/dev/null
fi

jobs=${FUZZ_JOBS:-$(nproc)}
workers=${FUZZ_WORKERS:-1}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
symbolizer=$(command -v llvm-symbolizer-14 || command -v llvm-symbolizer || true)
[ -z "$symbolizer" ] || export ASAN_SYMBOLIZER_PATH=$symbolizer

runOne() {
  # Absolute paths: the whole-run target works in a directory of its own.
  local target=$1 top=$PWD
  local program=$top/build-fuzz/tests/fuzz/fuzz-$1
  local work=$top/build-fuzz/corpus/$1 findings=$top/build-fuzz/findings/$1
  local seeds=$top/tests/fuzz/corpus/$1 log=$top/build-fuzz/fuzz-$1.log
  if [ ! -x "$program" ]; then
    echo "fuzz-$target: not built"
    return 0
  fi
  mkdir -p "$work" "$findings"
  local options=(-max_total_time="$seconds" -print_final_stats=1 -timeout=20
                 -rss_limit_mb=2048 -artifact_prefix="$findings/")
  [ -f "tests/fuzz/$target.dict" ] && options+=(-dict="$top/tests/fuzz/$target.dict")
  local status=0
  if [ "$workers" -gt 1 ]; then
    options+=(-fork="$workers" -ignore_crashes=0 -ignore_timeouts=0 -ignore_ooms=0)
  fi
  "$program" "${options[@]}" "$work" "$seeds" >"$log" 2>&1 || status=$?
  # One process prints its final statistics; with workers only the
  # progress lines count the executions.
  local runs
  runs=$(grep -ao 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1 || true)
  [ -n "$runs" ] || runs=$(grep -aoE '^#[0-9]+' "$log" | tail -1 | tr -d '#' || true)
  local timeouts
  timeouts=$(grep -aoE 'oom/timeout/crash: [0-9]+/[0-9]+/[0-9]+' "$log" | tail -1 | cut -d' ' -f2 || true)
  local counts=""
  [ -z "$timeouts" ] || counts=" (oom/timeout/crash $timeouts)"
  local found
  found=$(find "$findings" -type f | wc -l)
  echo "fuzz-$target: ${runs:-0} executions in ${seconds} s$counts, $found finding(s), exit $status"
  if [ "$status" -ne 0 ] || [ "$found" -ne 0 ]; then
    tail -40 "$log"
    return 1
  fi
}

failed=0
running=0
pids=()
names=()
for target in "${targets[@]}"; do
  runOne "$target" &
  pids+=($!)
  names+=("$target")
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
    names=("${names[@]:1}")
    running=$((running - 1))
  fi
done
for pid in "${pids[@]}"; do
  wait "$pid" || failed=1
done
# A target stopped by a finding leaves its scratch directory behind.
for dir in /dev/shm/towerflux-fuzz-* "${TMPDIR:-/tmp}"/towerflux-fuzz-*; do
  [ -d "$dir" ] || continue
  kill -0 "${dir##*-}" 2>/dev/null || rm -rf "$dir"
done
if [ "$failed" -ne 0 ]; then
  echo "fuzzing: findings above"
  exit 1
fi
echo "fuzzing: no findings"
