#!/usr/bin/env bash
# Installs the Python package into build-python/venv (python/install.sh)
# and runs its tests (python/tests) with pytest; exits with status 77 and a
# note when Debian's packages for it cannot be had.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
work=$root/build-python

status=0
bash python/install.sh || status=$?
[ "$status" -eq 0 ] || exit "$status"
venv=$work/venv

# The tools the tests hold the package against, from the same build.
jobs=$(nproc); [ "$jobs" -le 8 ] || jobs=8
cmake --build "$work/cmake" -j "$jobs" --target towerflux-check towerflux_python_generator
export TOWERFLUX_SOURCE_DIR=$root
export TOWERFLUX_CHECK_PROGRAM=$work/cmake/towerflux-check
export TOWERFLUX_GENERATOR_PROGRAM=$work/cmake/python/towerflux_python_generator
# The tests run from the scratch folder, so the sources under python/ are
# never imported in place of the installed package.
cd "$work"
"$venv/bin/python" -m pytest -q -p no:cacheprovider "$root/python/tests" "$@"
