#!/usr/bin/env bash
# Runs the whole-run suite against the Windows towerflux.exe under Wine and
# checks that the example data give the same bytes as the Linux build.
#
#   tests/windows/run-e2e-under-wine.sh
#
# Installs nothing. Builds build/ (the Linux program and the test binary) and
# cross-builds build-mingw/towerflux.exe, makes one Wine prefix under /tmp
# and keeps one wineserver up for the whole batch (a fresh prefix costs some
# 10 s, a run in a warm server some 30 ms). Then:
#   1. every whole-run suite (the tests of tests/e2e/ and tests/windows/)
#      with TOWERFLUX_E2E_PROGRAM=build-mingw/towerflux.exe and
#      TOWERFLUX_E2E_RUNNER=wine; the cases that need a facility Wine cannot
#      give skip and name it;
#   2. the Linux and the Windows program on examples/ with the answers 1
#      (TOWER.ASC) and 2 (TOWER.BIN): standard output, standard error, exit
#      status and every file left behind must be the same bytes.
#
# Exit status: 0 when everything agrees, 1 on a difference (a failing case,
# a differing byte, a cross-build that fails), 77 when the check cannot be
# made on this machine (a tool missing, or Wine cannot start a program).
# Needs: cmake, g++, libgtest-dev, g++-mingw-w64-x86-64-posix, wine.
set -uo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$repo"
started=$SECONDS

step=wine-e2e
source "$repo/tests/platform-steps.sh"

need_tools cmake g++ x86_64-w64-mingw32-g++-posix wine wineserver wineboot timeout
[[ -f /usr/include/gtest/gtest.h ]] || cannot "libgtest-dev is missing"

build tests "$repo/build"
build mingw "$repo/build-mingw"
linux_program=$repo/build/towerflux
windows_program=$repo/build-mingw/towerflux.exe
[[ -x $linux_program && -f $windows_program ]] || differs "the programs were not built"
say "built in $((SECONDS - started)) s"

# One prefix and one server for every run of the batch; both go at the end.
WINEPREFIX=$(mktemp -d /tmp/towerflux-wine.XXXXXX)
export WINEPREFIX WINEARCH=win64 WINEDEBUG=-all DISPLAY=
# No window, no browser or .NET add-ons, no menu entries: a console batch run.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
scratch=$(mktemp -d /tmp/towerflux-wine-examples.XXXXXX)
cleanup() {
  wineserver -k >/dev/null 2>&1
  rm -rf "$WINEPREFIX" "$scratch"
}
trap cleanup EXIT

# Making the prefix prints notes of Wine's own (one about the missing 32-bit
# half among them); they are not the program's and go nowhere.
timeout 300 wineboot --init >/dev/null 2>&1 </dev/null
timeout 120 wineserver -w
[[ -f $WINEPREFIX/system.reg ]] || cannot "Wine could not make a prefix"
wineserver -p
code=0
timeout 60 wine cmd /c exit 3 </dev/null >/dev/null 2>&1 || code=$?
[[ $code -eq 3 ]] || cannot "Wine does not run a Windows program (status $code)"
say "Wine prefix ready in $((SECONDS - started)) s"

find_whole_run_suites tests/e2e/*.cpp tests/windows/*.cpp

failed=0
TOWERFLUX_E2E_PROGRAM=$windows_program TOWERFLUX_E2E_RUNNER=wine \
  timeout 1200 "$repo/build/towerflux_tests" --gtest_filter="$whole_run_filter" </dev/null |
  tee "$scratch/suite.log" || failed=1
# Wine itself now and then fails to start a program (nothing on either
# stream, no file touched). The tests that failed get one more run; a real
# difference fails again.
if [[ $failed -ne 0 ]]; then
  again=$(grep -E '^\[  FAILED  \] [A-Za-z0-9_/]+\.[A-Za-z0-9_/]+' "$scratch/suite.log" |
    sed -E 's/^\[  FAILED  \] ([^ ]+).*/\1/' | sort -u | paste -sd: -)
  if [[ -n $again ]]; then
    say "running the failed tests once more: $again"
    failed=0
    TOWERFLUX_E2E_PROGRAM=$windows_program TOWERFLUX_E2E_RUNNER=wine \
      timeout 600 "$repo/build/towerflux_tests" --gtest_filter="$again" </dev/null |
      tee "$scratch/again.log" || failed=1
    [[ $failed -eq 0 ]] && say "they passed on the second run: a hiccup of Wine, not of the program"
  fi
fi
[[ $failed -eq 0 ]] || say "the whole-run suite failed under Wine"
# A table whose rows skip one by one is listed as skipped although its other
# rows ran (a failing row still fails it); the count says how many skipped.
say "$(grep -c ': Skipped$' "$scratch/suite.log") skips, each with the facility it needs, above"

# The example data through both programs, in both forms.
compare_examples "$scratch" windows "$linux_program" wine "$windows_program"
[[ $examples_failed -eq 0 ]] || failed=1

say "done in $((SECONDS - started)) s"
[[ $failed -eq 0 ]] || differs "the Windows program under Wine does not give the Linux bytes"
say "passed"
