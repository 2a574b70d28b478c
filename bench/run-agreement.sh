#!/usr/bin/env bash
# The long runs of the comparisons that the test suite makes on a CI-sized
# sample, SCALE times larger: the double pass against the exact pass and the
# software extended type against the host's unit, hour by hour (scale 50:
# 10^7 random hours for each); with --all also every operation of the
# software type against the unit (twice the scale: 10^8 operand pairs) and
# the logarithm and arc tangent against MPFR (10^7 arguments each). Each
# test prints what it compared and how many hours it sent to the exact pass;
# any difference fails the run.
#
#   bench/run-agreement.sh [--build DIR] [--scale N] [--all]
#
# DIR is a configured build tree with the test suite (default build/).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
BUILD=$root/build
SCALE=50
ALL=0
while [ $# -gt 0 ]; do
  case "$1" in
    --build) BUILD=$2; shift 2 ;;
    --scale) SCALE=$2; shift 2 ;;
    --all) ALL=1; shift ;;
    -h|--help) sed -n '2,13p' "${BASH_SOURCE[0]}"; exit 0 ;;
    *) echo "run-agreement: unknown option $1" >&2; exit 2 ;;
  esac
done

started=$SECONDS
cmake --build "$BUILD" --target towerflux_tests -j 6 >/dev/null
TOWERFLUX_AGREEMENT_SCALE=$SCALE "$BUILD/towerflux_tests" \
  --gtest_filter='BoundedHour.*:HourCarriers.*' --gtest_brief=1
if [ "$ALL" = 1 ]; then
  TOWERFLUX_AGREEMENT_SCALE=$((SCALE * 2)) "$BUILD/towerflux_tests" \
    --gtest_filter='SoftExtended.*' --gtest_brief=1
  "$BUILD/towerflux_tests" --gtest_also_run_disabled_tests --gtest_filter='*LongRun*' \
    --gtest_brief=1
fi
echo "agreement runs done in $((SECONDS - started)) s"
