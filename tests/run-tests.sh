#!/usr/bin/env bash
# Builds the program and its test suite in build/ and runs every test, then
# the Python package's tests (python/run-tests.sh) unless
# TOWERFLUX_PYTHON_TESTS=0, and the browser edition's (tests/web/run-web-tests.sh)
# unless TOWERFLUX_WEB_TESTS=0. Installs GoogleTest first when this machine
# lacks it (Debian/Ubuntu), and the later steps Debian's packages they need.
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

# The browser edition: the WebAssembly build, the whole-run suite under node
# and the page in headless Chromium (tests/web/run-web-tests.sh, which
# installs emscripten and Chromium when they are missing), unless
# TOWERFLUX_WEB_TESTS=0.
if [ "${TOWERFLUX_WEB_TESTS:-1}" != 0 ]; then
  web_status=0
  bash tests/web/run-web-tests.sh || web_status=$?
  case $web_status in
    0) ;;
    77) echo "web: SKIPPED, the browser edition could not be checked on this machine" ;;
    *) exit "$web_status" ;;
  esac
fi
