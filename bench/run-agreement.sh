#!/usr/bin/env bash
# The long comparisons of the hour's carriers: the double pass against the
# exact pass, and the software extended type against the host's unit, on a
# sample SCALE times the test suite's (default 50: 10^7 random hours for the
# double pass). Each test prints what it compared and how many hours it
# sent to the exact pass.
#
#   bench/run-agreement.sh [--build DIR] [--scale N]
#
# DIR is a configured build tree with the test suite (default build/).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
BUILD=$root/build
SCALE=50
while [ $# -gt 0 ]; do
  case "$1" in
    --build) BUILD=$2; shift 2 ;;
    --scale) SCALE=$2; shift 2 ;;
    -h|--help) sed -n '2,10p' "${BASH_SOURCE[0]}"; exit 0 ;;
    *) echo "run-agreement: unknown option $1" >&2; exit 2 ;;
  esac
done

cmake --build "$BUILD" --target towerflux_tests -j 6 >/dev/null
TOWERFLUX_AGREEMENT_SCALE=$SCALE "$BUILD/towerflux_tests" \
  --gtest_filter='BoundedHour.*:HourCarriers.*' --gtest_brief=1
