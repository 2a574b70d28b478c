#!/usr/bin/env bash
# Cross-builds the test suite for Windows with MinGW-w64 and runs it under
# Wine: every test that needs no POSIX host (the preset mingw-tests leaves
# out the terminal, device and limit tests, the whole-run harness and the
# fault build), with GoogleTest built for Windows from /usr/src/googletest,
# so the library's own code is tested through its Windows calls.
#
#   tests/windows/run-suite-under-wine.sh [GOOGLETEST-OPTION...]
#
# Installs nothing; builds build-mingw-tests/. The whole suite takes five
# minutes under Wine on a quiet 15-core machine and over twenty on a busy
# one, most of it in the exhaustive decimal-digit tests, whose reference is
# the C library's printf; --gtest_filter=-DecimalDigits.WholeBinades* leaves
# the longest out.
# Exit status: 0 when every test passes, 1 on a failure (or a cross-build
# that fails), 77 when the check cannot be made on this machine.
# Needs: cmake, g++-mingw-w64-x86-64-posix, wine, and GoogleTest's sources
# (libgtest-dev).
set -uo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$repo"
started=$SECONDS

step=wine-suite
source "$repo/tests/platform-steps.sh"

need_tools cmake x86_64-w64-mingw32-g++-posix wine wineserver wineboot timeout
[[ -f /usr/src/googletest/CMakeLists.txt ]] || cannot "GoogleTest's sources are missing"

build mingw-tests "$repo/build-mingw-tests"
suite=$repo/build-mingw-tests/towerflux_tests.exe
[[ -f $suite ]] || differs "the test suite was not built"
say "built in $((SECONDS - started)) s"

# One prefix for the check and the suite, removed at the end.
prefix=$(mktemp -d /tmp/towerflux-wine-suite.XXXXXX)
log=$(mktemp /tmp/towerflux-wine-suite-log.XXXXXX)
cleanup() {
  WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1
  rm -rf "$prefix" "$log"
}
trap cleanup EXIT
wine=("$repo/tests/windows/run-under-wine.sh" --no-build --prefix "$prefix")

code=0
timeout 300 "${wine[@]}" cmd /c exit 3 </dev/null >/dev/null 2>&1 || code=$?
[[ $code -eq 3 ]] || cannot "Wine does not run a Windows program (status $code)"
say "Wine prefix ready in $((SECONDS - started)) s"

status=0
# The suite works in the temporary directory of the prefix; it is started
# from a scratch directory all the same, so that nothing lands here.
(cd "$prefix" && timeout 3600 "${wine[@]}" "$suite" "$@" </dev/null) 2>&1 | tee "$log" ||
  status=$?
summary=$(grep -E '^\[==========\] [0-9]+ tests? from' "$log" | tail -1)
[[ -n $summary ]] || differs "the suite did not run to its end under Wine (status $status)"
say "${summary#\[==========\] }"
[[ $status -eq 0 ]] || differs "the suite failed under Wine"
say "done in $((SECONDS - started)) s"
say "passed"
