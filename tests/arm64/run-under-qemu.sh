#!/usr/bin/env bash
# Cross-builds the program, its tools and the test suite for 64-bit Arm
# Linux and runs them under qemu-user: the unit tests and every whole-run
# suite (ctest starts the test binary through the emulator, and the harness
# starts every program through it too), then the example data through the
# x86-64 and the arm64 program, both answers, byte for byte.
#
#   tests/arm64/run-under-qemu.sh
#
# Installs nothing. Builds build/ (the host program) and build-arm64/.
# Exit status: 0 when everything agrees, 1 on a difference (a failing test,
# a differing byte, a cross-build that fails), 77 when the check cannot be
# made on this machine (a tool missing, or qemu cannot start a program).
# Needs: cmake, g++, g++-aarch64-linux-gnu, libc6-dev-arm64-cross,
# qemu-user, and GoogleTest's sources in /usr/src/googletest (libgtest-dev).
set -uo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$repo"
started=$SECONDS

step=arm64
source "$repo/tests/platform-steps.sh"

need_tools cmake g++ aarch64-linux-gnu-g++ qemu-aarch64 timeout
[[ -f /usr/src/googletest/CMakeLists.txt ]] || cannot "GoogleTest's sources are missing"
[[ -d /usr/aarch64-linux-gnu/lib ]] || cannot "the arm64 C library (libc6-dev-arm64-cross) is missing"
emulator=(qemu-aarch64 -L /usr/aarch64-linux-gnu)

build tests "$repo/build"
build arm64 "$repo/build-arm64"
host_program=$repo/build/towerflux
arm_program=$repo/build-arm64/towerflux
[[ -x $host_program && -f $arm_program ]] || differs "the programs were not built"
grep -q "extended arithmetic in software" "$repo/build-arm64/build-steps.log" ||
  differs "the arm64 build did not take the software extended type"
code=0
timeout 60 "${emulator[@]}" "$arm_program" --version </dev/null >/dev/null 2>&1 || code=$?
# The program ignores its arguments; any exit status from the emulated
# program itself shows that qemu runs it. 126 and 127 are the emulator's.
[[ $code -ne 126 && $code -ne 127 ]] || cannot "qemu does not run an arm64 program (status $code)"
say "built in $((SECONDS - started)) s"

failed=0
(cd "$repo" && ctest --preset arm64 -j "$(nproc)" --timeout 900 </dev/null) ||
  failed=1
[[ $failed -eq 0 ]] || say "the test suite failed under qemu"

scratch=$(mktemp -d /tmp/towerflux-arm64-examples.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
compare_examples "$scratch" arm64 "$host_program" "${emulator[@]}" "$arm_program"
[[ $examples_failed -eq 0 ]] || failed=1

say "done in $((SECONDS - started)) s"
[[ $failed -eq 0 ]] || differs "the arm64 program does not give the x86-64 bytes"
say "passed"
