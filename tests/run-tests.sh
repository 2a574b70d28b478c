#!/usr/bin/env bash
# Builds the program and its test suite in build/ and runs every test, then
# the Python package's tests (python/run-tests.sh) unless
# TOWERFLUX_PYTHON_TESTS=0. Installs GoogleTest first when this machine lacks
# it (Debian/Ubuntu), and the Python step Debian's packages it needs.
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

# The Python package: built into build-python/ and tested with pytest.
if [ "${TOWERFLUX_PYTHON_TESTS:-1}" != 0 ]; then
  python_status=0
  bash python/run-tests.sh || python_status=$?
  case $python_status in
    0) ;;
    77) echo "python-tests: SKIPPED, the Python package could not be tested on this machine" ;;
    *) exit "$python_status" ;;
  esac
fi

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
