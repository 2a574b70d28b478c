#!/usr/bin/env bash
# Runs build/towerflux on the example data in a scratch directory (the
# repository's files are never written), answers the console question and
# shows what the run wrote. Usage: examples/run-example.sh [1|2]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
answer=${1:-1}
scratch=$(mktemp -d /tmp/towerflux-example.XXXXXX)
cp "$here/examples/KVBMET.INP" "$here/examples/TOWER.MET" "$scratch/"
cd "$scratch"
status=0
printf '%s\n' "$answer" | "$here/build/towerflux" || status=$?
echo
echo "exit status: $status   (files in $scratch)"
if [ -f TOWER.ASC ]; then
  echo "--- TOWER.ASC: $(wc -c < TOWER.ASC) bytes, $(( $(wc -c < TOWER.ASC) / 72 )) lines"
  cat TOWER.ASC
fi
if [ -f TOWER.BIN ]; then
  echo "--- TOWER.BIN: $(wc -c < TOWER.BIN) bytes"
  od -A d -t x1 TOWER.BIN | head -20
fi
exit "$status"
