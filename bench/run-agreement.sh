#!/usr/bin/env bash
# The long runs of the comparisons that the test suite makes on a CI-sized
# sample: the software extended type against the host's extended unit
# (operations, conversions, whole hours) and the logarithm and arc tangent
# against MPFR. Each prints its figures; any difference fails the run.
#
#   bench/run-agreement.sh [SCALE]     # SCALE 100 (the default): 10^8 operand pairs,
#                                      # 10^7 hours, 10^7 function arguments
#
# Needs an x86-64 host (the unit to compare with) and MPFR for the
# functions; builds build/ with the test suite if it is not there.
set -euo pipefail
cd "$(dirname "$0")/.."
scale=${1:-100}
[ -x build/towerflux_tests ] || {
  cmake -S . -B build -DTOWERFLUX_BUILD_TESTS=ON >/dev/null
  cmake --build build -j "$(nproc)" >/dev/null
}
started=$SECONDS
TOWERFLUX_AGREEMENT_SCALE=$scale build/towerflux_tests --gtest_filter='SoftExtended.*'
# Whole hours: half the scale gives 10^7 hours at the default.
TOWERFLUX_AGREEMENT_SCALE=$((scale / 2 > 0 ? scale / 2 : 1)) \
  build/towerflux_tests --gtest_filter='HourCarriers.*'
build/towerflux_tests --gtest_also_run_disabled_tests --gtest_filter='*LongRun*'
echo "agreement runs done in $((SECONDS - started)) s"
