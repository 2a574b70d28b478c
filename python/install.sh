#!/usr/bin/env bash
# Installs the Python package from the repository into a virtual environment
# under build-python/ (build-python/venv), as the README's install line does
# on Debian. Installs Debian's packages for it first when this machine lacks
# them; exits with status 77 and a note when they cannot be had.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
work=$root/build-python

# Debian's interpreter, whose packages these are; another python3 may come
# first on PATH.
python=/usr/bin/python3
[ -x "$python" ] || python=$(command -v python3 || true)
if [ -z "$python" ]; then
  echo "python-install: SKIPPED, no python3 on this machine" >&2
  exit 77
fi

missing() {
  need=()
  "$python" -c 'import ensurepip, venv' 2>/dev/null || need+=(python3-venv)
  "$python" -c 'import pybind11' 2>/dev/null || need+=(python3-pybind11)
  [ -f /usr/include/pybind11/pybind11.h ] || need+=(pybind11-dev)
  "$python" -c 'import sysconfig, os, sys; sys.exit(not os.path.exists(
      os.path.join(sysconfig.get_paths()["include"], "Python.h")))' 2>/dev/null ||
    need+=(python3-dev)
  "$python" -c 'import numpy' 2>/dev/null || need+=(python3-numpy)
  "$python" -c 'import pandas' 2>/dev/null || need+=(python3-pandas)
  "$python" -c 'import pytest' 2>/dev/null || need+=(python3-pytest)
  "$python" -c 'import setuptools' 2>/dev/null || need+=(python3-setuptools)
}
missing
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo -n"
  echo "python-install: installing ${need[*]}"
  { $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive \
      $sudo apt-get install -y -qq "${need[@]}"; } >/dev/null 2>&1 || true
  missing
  if [ ${#need[@]} -gt 0 ]; then
    echo "python-install: SKIPPED, could not install ${need[*]}" >&2
    exit 77
  fi
fi

venv=$work/venv
[ -x "$venv/bin/python" ] || "$python" -m venv --system-site-packages "$venv"
# Everything the package needs comes from Debian's packages: pip looks for
# nothing online.
"$venv/bin/pip" install --no-build-isolation --no-index --quiet "$root"

