#!/usr/bin/env bash
# Cross-builds towerflux.exe into build-mingw/ and runs a Windows program
# under Wine in the current directory, with standard input, output and error
# passed through untouched and the program's exit status as this script's.
#
#   tests/windows/run-under-wine.sh [--no-build] [--prefix DIR] [PROGRAM [ARG...]]
#
# PROGRAM defaults to the freshly built towerflux.exe; the bare word
# towerflux.exe names it too. Without --prefix every call gets a fresh Wine
# prefix in /tmp, which is removed afterwards; with --prefix DIR the prefix
# is made there if missing and kept, so that a series of runs pays the
# making of a prefix (some 10 s) only once. A run in a kept prefix takes
# about 0.4 s when Wine's server has to start and some 30 ms while it is up;
# it stays up 3 s after a run, or until stopped after WINEPREFIX=DIR
# wineserver -p (stop it with: WINEPREFIX=DIR wineserver -k).
#
# The whole-run tests take the Windows program through this script:
#   TOWERFLUX_E2E_RUNNER="$PWD/tests/windows/run-under-wine.sh --no-build --prefix /tmp/towerflux-wine" \
#   TOWERFLUX_E2E_PROGRAM=$PWD/build-mingw/towerflux.exe ./build/towerflux_tests
#
# Needs: cmake, g++-mingw-w64-x86-64-posix, wine (Debian package names).
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$repo/build-mingw
exe=$build/towerflux.exe

do_build=1
prefix=
while [[ $# -gt 0 ]]; do
  case $1 in
    --no-build) do_build=0; shift ;;
    --prefix) prefix=$2; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done

for tool in cmake x86_64-w64-mingw32-g++-posix wine; do
  if ! command -v "$tool" >/dev/null; then
    echo "run-under-wine: $tool is missing;" \
      "apt-get install cmake g++-mingw-w64-x86-64-posix wine" >&2
    exit 2
  fi
done

# The compiler's words stay out of the program's streams: they are shown
# only when the build fails.
if [[ $do_build -eq 1 ]]; then
  mkdir -p "$build"
  log=$build/cross-build.log
  if ! { cmake -S "$repo" -B "$build" \
           -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake" &&
         cmake --build "$build" -j "$(nproc)" --target towerflux; } >"$log" 2>&1; then
    cat "$log" >&2
    echo "run-under-wine: the cross-build failed" >&2
    exit 2
  fi
fi

if [[ $# -eq 0 || $1 == towerflux.exe ]]; then
  [[ $# -gt 0 ]] && shift
  set -- "$exe" "$@"
fi

export WINEDEBUG=-all
# No window, no display, no audio: the program is a console batch run.
export DISPLAY=
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
if [[ -z $prefix ]]; then
  WINEPREFIX=$(mktemp -d /tmp/towerflux-wine.XXXXXX)
  export WINEPREFIX
  trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$WINEPREFIX"' EXIT
else
  mkdir -p "$prefix"
  WINEPREFIX=$(cd "$prefix" && pwd)
  export WINEPREFIX
fi
export WINEARCH=win64

# Making the prefix prints notes of its own (and one about the missing
# 32-bit half); they are not the program's, so they go nowhere.
# Parallel runs in one kept prefix make it once, one after the other.
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  (
    flock 9
    if [[ ! -f $WINEPREFIX/system.reg ]]; then
      wineboot --init >/dev/null 2>&1 </dev/null || true
      wineserver -w
    fi
  ) 9>"$WINEPREFIX/.towerflux-init.lock"
fi

status=0
wine "$@" || status=$?
exit "$status"
