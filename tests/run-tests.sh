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

# The page in headless Chromium (tests/web), when the site has been built
# (web/build.sh) and Chromium and npm are here; otherwise it is skipped with
# a note.
browser_status=0
bash tests/web/run-browser-tests.sh --no-build || browser_status=$?
case $browser_status in
  0) ;;
  77) echo "browser: SKIPPED, the page was not checked in Chromium (see the note above)" ;;
  *) exit "$browser_status" ;;
esac
