#!/usr/bin/env bash
# Times whole towerflux runs on generated tower data against an input/output
# floor measured in the same session, and prints one table.
#
# For every record form, size and output form it first makes one checked run
# (exit status 0, output of exactly 72 bytes an hour or 34 an hour plus 2, no
# caution line, the same output whichever record form was read), then runs
# the rounds interleaved: each round runs every case once, the program and
# then the floor, so a slow patch of the machine hits all cases alike.
set -euo pipefail

usage() {
  cat <<'EOF'
usage: bench/run-benchmark.sh [options]
  --rounds R        timed rounds per case (default 5)
  --sizes "N ..."   hours per data set (default "720 8760 100000 1000000")
  --forms "F ..."   record forms: fixed comma wide (default all three)
  --outputs "O ..." output forms: ascii binary (default both)
  --seed S          generator seed (default 20240517)
  --program PATH    time this towerflux instead of build-bench/towerflux
  --baseline PATH   also time this towerflux in the same rounds, and compare
  --split           also time the program without its hourly computation
                    (bench/towerflux-without-hour) and show, per hour, what the
                    hour costs and what the rest of a run costs over the floor
  --jobs J          build with J jobs (default 6)
  --no-build        use build-bench/ as it is
  --keep            keep the scratch directory under /tmp
EOF
}

ROUNDS=5
SIZES="720 8760 100000 1000000"
FORMS="fixed comma wide"
OUTPUTS="ascii binary"
SEED=20240517
PROGRAM=""
BASELINE=""
SPLIT=0
JOBS=6
BUILD=1
KEEP=0
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) ROUNDS=$2; shift 2 ;;
    --sizes) SIZES=$2; shift 2 ;;
    --forms) FORMS=$2; shift 2 ;;
    --outputs) OUTPUTS=$2; shift 2 ;;
    --seed) SEED=$2; shift 2 ;;
    --program) PROGRAM=$2; shift 2 ;;
    --baseline) BASELINE=$2; shift 2 ;;
    --split) SPLIT=1; shift ;;
    --jobs) JOBS=$2; shift 2 ;;
    --no-build) BUILD=0; shift ;;
    --keep) KEEP=1; shift ;;
    -h|--help) usage; exit 0 ;;
    *) echo "run-benchmark: unknown option $1" >&2; usage >&2; exit 2 ;;
  esac
done

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
builddir=$root/build-bench

# Peak resident set size comes from GNU time; a machine without it gets the
# Debian package.
if [ ! -x /usr/bin/time ]; then
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
    echo "note: /usr/bin/time is missing; installing the Debian package 'time'"
    apt-get update -qq >/dev/null && apt-get install -y -qq time >/dev/null
  else
    echo "run-benchmark: /usr/bin/time is missing; install the package 'time'" >&2
    exit 1
  fi
fi

if [ "$BUILD" = 1 ]; then
  echo "building a Release build in $builddir ..."
  mkdir -p "$builddir"
  log=$builddir/build.log
  (cd "$root" && cmake --preset bench -B "$builddir") >"$log" 2>&1 ||
    { echo "run-benchmark: cmake failed, see $log" >&2; exit 1; }
  targets=(towerflux generate-tower stream-floor)
  [ "$SPLIT" = 0 ] || targets+=(towerflux-without-hour)
  cmake --build "$builddir" -j "$JOBS" --target "${targets[@]}" >>"$log" 2>&1 ||
    { echo "run-benchmark: build failed, see $log" >&2; exit 1; }
fi
[ -n "$PROGRAM" ] || PROGRAM=$builddir/towerflux
PROGRAM=$(realpath "$PROGRAM")
GENERATE=$builddir/bench/generate-tower
FLOOR=$builddir/bench/stream-floor
[ -z "$BASELINE" ] || BASELINE=$(realpath "$BASELINE")
WITHOUT_HOUR=""
[ "$SPLIT" = 0 ] || WITHOUT_HOUR=$builddir/bench/towerflux-without-hour
for tool in "$PROGRAM" "$GENERATE" "$FLOOR" $BASELINE $WITHOUT_HOUR; do
  [ -x "$tool" ] || { echo "run-benchmark: $tool is missing" >&2; exit 1; }
done

scratch=$(mktemp -d /tmp/towerflux-bench.XXXXXX)
if [ "$KEEP" = 1 ]; then
  echo "scratch directory kept: $scratch"
else
  trap 'rm -rf "$scratch"' EXIT
fi
printf '1\n' >"$scratch/answer-ascii"
printf '2\n' >"$scratch/answer-binary"
mkdir -p "$scratch/times"

# Microseconds since the epoch, from bash's own clock (no process started).
now() { local t=$EPOCHREALTIME; echo "${t//[.,]/}"; }

outputName() { [ "$1" = ascii ] && echo TOWER.ASC || echo TOWER.BIN; }
outputSize() { [ "$2" = ascii ] && echo $((72 * $1)) || echo $((34 * $1 + 2)); }

# runProgram DIR OUTPUT [PROGRAM]: one run in DIR; sets ELAPSED (us), RSS
# (KiB), STATUS.
runProgram() {
  local dir=$1 output=$2 program=${3:-$PROGRAM} start finish
  rm -f "$dir/TOWER.ASC" "$dir/TOWER.BIN"
  cd "$dir"
  start=$(now)
  if /usr/bin/time -f %M -o "$scratch/rss" "$program" <"$scratch/answer-$output" \
      >"$scratch/stdout" 2>"$scratch/stderr"; then STATUS=0; else STATUS=$?; fi
  finish=$(now)
  cd "$root"
  ELAPSED=$((finish - start))
  RSS=$(tail -n 1 "$scratch/rss")
}

# runFloor DIR OUTPUT: the floor on the same data; sets ELAPSED (us), RSS.
runFloor() {
  local dir=$1 output=$2 start finish
  rm -f "$dir/FLOOR.OUT"
  start=$(now)
  /usr/bin/time -f %M -o "$scratch/rss" "$FLOOR" --form "$output" \
    --input "$dir/TOWER.MET" --output "$dir/FLOOR.OUT"
  finish=$(now)
  ELAPSED=$((finish - start))
  RSS=$(tail -n 1 "$scratch/rss")
}

# checkRecords DIR FORM HOURS: the generated file follows its format line.
checkRecords() {
  local dir=$1 form=$2 hours=$3 expected lines bad
  case "$form" in
    fixed) expected='(2I3,7F8.2)' ;;
    comma) expected='(2I5,7F10.0)' ;;
    wide) expected='(2I5,7E16.8)' ;;
  esac
  [ "$(sed -n 3p "$dir/KVBMET.INP" | tr -d '\r')" = "$expected" ] ||
    { echo "format line of $form is not $expected"; return 1; }
  lines=$(wc -l <"$dir/TOWER.MET")
  [ "$lines" -eq "$hours" ] || { echo "$form has $lines lines, not $hours"; return 1; }
  # Every record field by field: the day and hour in their sequence, seven
  # values, then CR.
  bad=$(LC_ALL=C awk -v form="$form" '
    function fits(text, width, pattern) { return length(text) <= width && text ~ pattern }
    {
      ok = substr($0, length($0), 1) == "\r"
      line = substr($0, 1, length($0) - 1)
      if (form == "fixed" || form == "wide") {
        d = form == "fixed" ? 3 : 5; w = form == "fixed" ? 8 : 16
        value = form == "fixed" ? "^ *-?[0-9]+\\.[0-9][0-9]$" \
                                : "^ *-?0\\.[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]E[-+][0-9][0-9]$"
        ok = ok && length(line) == 2 * d + 7 * w
        ok = ok && substr(line, 1, d) ~ /^ *[0-9]+$/ && substr(line, d + 1, d) ~ /^ *[0-9]+$/
        for (i = 0; i < 7; i++) ok = ok && substr(line, 2 * d + 1 + w * i, w) ~ value
        day = substr(line, 1, d) + 0; hour = substr(line, d + 1, d) + 0
      } else {
        n = split(line, f, ",")
        ok = ok && n == 9 && fits(f[1], 5, "^[0-9]+$") && fits(f[2], 5, "^[0-9]+$")
        for (i = 3; i <= 9; i++) ok = ok && fits(f[i], 10, "^-?[0-9]+\\.[0-9][0-9]$")
        day = f[1] + 0; hour = f[2] + 0
      }
      # Days 1 to 365 over and over, hours 1 to 24.
      ok = ok && day == int((NR - 1) / 24) % 365 + 1 && hour == (NR - 1) % 24 + 1
      if (!ok && shown++ < 3) print NR ": " $0
    }' "$dir/TOWER.MET")
  [ -z "$bad" ] || { echo "$form records off their format:"; echo "$bad"; return 1; }
}

median() { sort -n "$1" | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
largest() { sort -n "$1" | tail -n 1; }

echo "machine: $(nproc) cores, $(LC_ALL=C lscpu 2>/dev/null | sed -n 's/^Model name: *//p' | head -n 1)"
echo "program: $PROGRAM"
echo

echo "generating data (seed $SEED) ..."
for form in $FORMS; do
  for hours in $SIZES; do
    dir=$scratch/$form-$hours
    mkdir -p "$dir"
    summary=$("$GENERATE" --hours "$hours" --form "$form" --dir "$dir" --seed "$SEED")
    fraction=$(sed -n 's/.*fraction=\([0-9.]*\).*/\1/p' <<<"$summary")
    bytes=$(sed -n 's/.*bytes=\([0-9]*\).*/\1/p' <<<"$summary")
    printf '  %-6s %8s hours  %10s bytes  unstable %5.1f %%\n' "$form" "$hours" "$bytes" \
      "$(awk -v f="$fraction" 'BEGIN {print 100 * f}')"
    problem=$(checkRecords "$dir" "$form" "$hours") ||
      { echo "run-benchmark: generated data are wrong: $problem" >&2; exit 1; }
  done
done
echo

# One checked run per case; a case whose run is wrong is left out of the
# timing and named in the table.
echo "checking runs ..."
declare -A failed digest
failures=0
for hours in $SIZES; do
  for output in $OUTPUTS; do
    for form in $FORMS; do
      case=$form-$hours-$output
      dir=$scratch/$form-$hours
      runProgram "$dir" "$output"
      file=$dir/$(outputName "$output")
      size=$(stat -c %s "$file" 2>/dev/null || echo missing)
      cautions=$(grep -c 'CAUTION' "$scratch/stdout" || true)
      if [ "$STATUS" -ne 0 ]; then
        failed[$case]="exit status $STATUS: $(tr '\r\n' '  ' <"$scratch/stderr" | cut -c1-60)"
      elif [ "$size" != "$(outputSize "$hours" "$output")" ]; then
        failed[$case]="$(outputName "$output") size $size, not $(outputSize "$hours" "$output")"
      elif [ "$cautions" -ne 0 ]; then
        failed[$case]="$cautions caution lines"
      else
        sum=$(md5sum <"$file" | cut -c1-32)
        key=$hours-$output
        if [ -z "${digest[$key]:-}" ]; then
          digest[$key]=$sum
        elif [ "${digest[$key]}" != "$sum" ]; then
          failed[$case]="output differs from the first record form's"
        fi
      fi
      if [ -z "${failed[$case]:-}" ] && [ -n "$WITHOUT_HOUR" ]; then
        runProgram "$dir" "$output" "$WITHOUT_HOUR"
        size=$(stat -c %s "$file" 2>/dev/null || echo missing)
        if [ "$STATUS" -ne 0 ] || [ "$size" != "$(outputSize "$hours" "$output")" ]; then
          failed[$case]="without the hour: exit status $STATUS, $(outputName "$output") size $size"
        fi
      fi
      if [ -n "${failed[$case]:-}" ]; then
        echo "  $case: ${failed[$case]}"
        failures=$((failures + 1))
      fi
      runFloor "$dir" "$output"
      [ "$(stat -c %s "$dir/FLOOR.OUT")" = "$(outputSize "$hours" "$output")" ] ||
        { echo "run-benchmark: the floor wrote the wrong size for $case" >&2; exit 1; }
    done
  done
done
echo

echo "timing $ROUNDS rounds ..."
for ((round = 1; round <= ROUNDS; round++)); do
  for hours in $SIZES; do
    for output in $OUTPUTS; do
      for form in $FORMS; do
        case=$form-$hours-$output
        dir=$scratch/$form-$hours
        if [ -z "${failed[$case]:-}" ]; then
          runProgram "$dir" "$output"
          echo "$ELAPSED" >>"$scratch/times/$case.program"
          echo "$RSS" >>"$scratch/times/$case.rss"
          if [ -n "$BASELINE" ]; then
            runProgram "$dir" "$output" "$BASELINE"
            echo "$ELAPSED" >>"$scratch/times/$case.baseline"
          fi
          if [ -n "$WITHOUT_HOUR" ]; then
            runProgram "$dir" "$output" "$WITHOUT_HOUR"
            echo "$ELAPSED" >>"$scratch/times/$case.without"
          fi
        fi
        runFloor "$dir" "$output"
        echo "$ELAPSED" >>"$scratch/times/$case.floor"
        echo "$RSS" >>"$scratch/times/$case.floorrss"
      done
    done
  done
  echo "  round $round done"
done
echo

# mark VALUE LOW HIGH: "ok" inside the target, "MISS" outside it.
mark() { awk -v v="$1" -v lo="$2" -v hi="$3" 'BEGIN {print (v >= lo && v <= hi) ? "ok" : "MISS"}'; }

echo "median wall time of $ROUNDS rounds; peak RSS is the largest of the rounds"
echo "targets: time/floor <= 1.15 at 720 hours, <= 1.4 at 8760 hours; at 10^6 hours in every"
echo "record form <= 1.6 (ascii) and <= 2 (binary); peak RSS <= 4096 KiB at every size"
[ -z "$BASELINE" ] || echo "baseline: $BASELINE; 'base' is time / baseline time (at most 1: no slower)"
printf '%-6s %8s %-6s %10s %12s %9s %10s %9s %7s %6s  %s\n' \
  form hours output "time s" "hours/s" "RSS KiB" "floor s" "floorRSS" "ratio" "base" "targets"
# The ratio a case must stay within, or nothing when the kit sets none.
ratioLimit() {
  local form=$1 hours=$2 output=$3
  case "$hours" in
    720) echo 1.15 ;;
    8760) echo 1.4 ;;
    1000000) [ "$output" = ascii ] && echo 1.6 || echo 2 ;;
  esac
}
for form in $FORMS; do
  for output in $OUTPUTS; do
    for hours in $SIZES; do
      case=$form-$hours-$output
      floor=$(median "$scratch/times/$case.floor")
      floorRss=$(largest "$scratch/times/$case.floorrss")
      if [ -n "${failed[$case]:-}" ]; then
        printf '%-6s %8s %-6s %10s %12s %9s %10.4f %9s %7s %6s  %s\n' "$form" "$hours" "$output" \
          - - - "$(awk -v t="$floor" 'BEGIN {print t / 1e6}')" "$floorRss" - - "run failed: ${failed[$case]}"
        continue
      fi
      time=$(median "$scratch/times/$case.program")
      rss=$(largest "$scratch/times/$case.rss")
      ratio=$(awk -v t="$time" -v f="$floor" 'BEGIN {printf "%.2f", t / f}')
      base=-
      if [ -n "$BASELINE" ]; then
        base=$(awk -v t="$time" -v b="$(median "$scratch/times/$case.baseline")" \
          'BEGIN {printf "%.2f", t / b}')
      fi
      limit=$(ratioLimit "$form" "$hours" "$output")
      verdict="RSS $(mark "$rss" 0 4096)"
      [ -z "$limit" ] || verdict="ratio <= $limit $(mark "$ratio" 0 "$limit"), $verdict"
      if [ "$base" != - ] && [ "$form" != fixed ] && [ "$hours" = 1000000 ]; then
        verdict="$verdict, base $(mark "$base" 0 1)"
      fi
      printf '%-6s %8s %-6s %10.4f %12.0f %9s %10.4f %9s %7s %6s  %s\n' "$form" "$hours" "$output" \
        "$(awk -v t="$time" 'BEGIN {print t / 1e6}')" \
        "$(awk -v t="$time" -v n="$hours" 'BEGIN {print n / (t / 1e6)}')" \
        "$rss" "$(awk -v t="$floor" 'BEGIN {print t / 1e6}')" "$floorRss" "$ratio" "$base" "$verdict"
    done
  done
done
echo

# Where a run's time goes: the program against the same program without its
# hourly computation and against the floor, each the median of its rounds,
# in nanoseconds per hour; from 10^5 hours on, where the start-up of a run
# no longer weighs in.
if [ -n "$WITHOUT_HOUR" ]; then
  echo "where a run's time goes, ns per hour (median of each): the run, the floor, the hour"
  echo "(run - without the hour), the rest (without the hour - floor); and the ratio to the"
  echo "floor the run would have without the hour"
  printf '%-6s %8s %-6s %8s %8s %8s %8s %9s\n' form hours output run floor hour rest "no hour"
  for form in $FORMS; do
    for output in $OUTPUTS; do
      for hours in $SIZES; do
        case=$form-$hours-$output
        [ "$hours" -ge 100000 ] && [ -z "${failed[$case]:-}" ] || continue
        awk -v form="$form" -v hours="$hours" -v output="$output" \
          -v t="$(median "$scratch/times/$case.program")" \
          -v w="$(median "$scratch/times/$case.without")" \
          -v f="$(median "$scratch/times/$case.floor")" 'BEGIN {
            ns = 1000 / hours
            printf "%-6s %8s %-6s %8.0f %8.0f %8.0f %8.0f %9.2f\n", form, hours, output,
              t * ns, f * ns, (t - w) * ns, (w - f) * ns, w / f
          }'
      done
    done
  done
  echo
fi

# Time linearity: ten times the hours should take about ten times as long.
# Every run also pays a start-up (process creation, the control file, the
# question) that does not grow with the hours; where the month was timed as
# well, its time stands for that start-up and is taken off both, so that a
# faster hour does not read as a loss of linearity. (Exactly linear hours
# then give (10^6 - 720)/(10^5 - 720) = 10.07.)
if [[ " $SIZES " == *" 100000 "* && " $SIZES " == *" 1000000 "* ]]; then
  net=0
  [[ " $SIZES " == *" 720 "* ]] && net=1
  if [ $net = 1 ]; then
    echo "linearity: (time at 10^6 hours - time at 720) / (time at 10^5 hours - time at 720)"
    echo "  (target 9 to 11; the plain ratio of the two times beside it)"
  else
    echo "linearity: time at 10^6 hours / time at 10^5 hours (target 9 to 11)"
  fi
  for form in $FORMS; do
    for output in $OUTPUTS; do
      month=$form-720-$output
      small=$form-100000-$output
      large=$form-1000000-$output
      if [ -n "${failed[$small]:-}" ] || [ -n "${failed[$large]:-}" ] ||
         { [ $net = 1 ] && [ -n "${failed[$month]:-}" ]; }; then
        printf '  %-6s %-6s %7s\n' "$form" "$output" "-"
        continue
      fi
      large_time=$(median "$scratch/times/$large.program")
      small_time=$(median "$scratch/times/$small.program")
      plain=$(awk -v a="$large_time" -v b="$small_time" 'BEGIN {printf "%.2f", a / b}')
      if [ $net = 1 ]; then
        ratio=$(awk -v a="$large_time" -v b="$small_time" \
          -v m="$(median "$scratch/times/$month.program")" 'BEGIN {printf "%.2f", (a - m) / (b - m)}')
        printf '  %-6s %-6s %7s  %s  (plain %s)\n' "$form" "$output" "$ratio" \
          "$(mark "$ratio" 9 11)" "$plain"
      else
        printf '  %-6s %-6s %7s  %s\n' "$form" "$output" "$plain" "$(mark "$plain" 9 11)"
      fi
    done
  done
fi

if [ "$failures" -gt 0 ]; then
  echo
  echo "$failures runs failed their check; those cases were not timed"
  exit 1
fi
