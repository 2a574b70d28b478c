#!/usr/bin/env bash
# Installs the Python package (python/install.sh) and times it against the
# program on generated tower data (bench/python-benchmark.py, which takes
# --hours N, --rounds R and --form fixed|comma|wide).
set -euo pipefail
cd "$(dirname "$0")/.."
bash python/install.sh
jobs=$(nproc); [ "$jobs" -le 8 ] || jobs=8
cmake --build build-python/cmake -j "$jobs" --target towerflux_python_generator >/dev/null
exec build-python/venv/bin/python bench/python-benchmark.py \
  --generator build-python/cmake/python/towerflux_python_generator "$@"
