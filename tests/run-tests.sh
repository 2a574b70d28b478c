#!/usr/bin/env bash
# Builds the program and its test suite in build/ and runs every test.
# Installs GoogleTest first when this machine lacks it (Debian/Ubuntu).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f /usr/include/gtest/gtest.h ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq libgtest-dev cmake g++ >/dev/null
fi
cmake --preset tests
cmake --build --preset tests -j "$(nproc)"
ctest --preset tests -j "$(nproc)"
