#!/usr/bin/env bash
# Runs the whole-run suite against the WebAssembly program and tools under
# node and checks that the example data give the same bytes as the Linux
# build.
#
#   tests/web/run-e2e-under-node.sh
#
# Installs nothing. Builds build/ (the Linux program and the test binary)
# and build-web/ (web/build.sh), then:
#   1. every whole-run suite (the tests of tests/e2e/) with
#      TOWERFLUX_E2E_PROGRAM=build-web/node/towerflux.js,
#      TOWERFLUX_E2E_TOOL_DIR=build-web/node (towerflux-check.js and
#      towerflux-dump.js in place of the Linux tools) and
#      TOWERFLUX_E2E_RUNNER=node; node passes terminals, users and file size
#      limits through, so only the cases that need the fault-injection build
#      or a handle limit on the program alone skip, each naming it;
#   2. the Linux and the node program on examples/ with the answers 1
#      (TOWER.ASC) and 2 (TOWER.BIN): standard output, standard error, exit
#      status and every file left behind must be the same bytes;
#   3. the page's engine (build-web/site/engine.js), each of its commands
#      called again and again in one module, against the Linux program and
#      tools (tests/web/engine-calls.test.mjs).
#
# Exit status: 0 when everything agrees, 1 on a difference (a failing case,
# a differing byte, a build that fails), 77 when the check cannot be made on
# this machine (a tool missing, or node cannot start the program).
# Needs: cmake, g++, libgtest-dev, emscripten, node.
set -uo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$repo"
started=$SECONDS

step=node-e2e
source "$repo/tests/platform-steps.sh"

need_tools cmake g++ em++ em-config node timeout
[[ -f /usr/include/gtest/gtest.h ]] || cannot "libgtest-dev is missing"

build tests "$repo/build"
mkdir -p "$repo/build-web"
bash "$repo/web/build.sh" >"$repo/build-web/build-steps.log" 2>&1 || {
  cat "$repo/build-web/build-steps.log"
  differs "web/build.sh failed"
}
linux_program=$repo/build/towerflux
node_dir=$repo/build-web/node
node_program=$node_dir/towerflux.js
[[ -x $linux_program && -f $node_program ]] || differs "the programs were not built"
code=0
timeout 60 node "$node_program" --version </dev/null >/dev/null 2>&1 || code=$?
[[ $code -eq 0 ]] || cannot "node does not run the WebAssembly program (status $code)"
say "built in $((SECONDS - started)) s, node $(node --version)"

scratch=$(mktemp -d /tmp/towerflux-node-examples.XXXXXX)
trap 'rm -rf "$scratch"' EXIT

find_whole_run_suites tests/e2e/*.cpp
failed=0
TOWERFLUX_E2E_PROGRAM=$node_program TOWERFLUX_E2E_TOOL_DIR=$node_dir TOWERFLUX_E2E_RUNNER=node \
  timeout 1200 "$repo/build/towerflux_tests" --gtest_filter="$whole_run_filter" </dev/null |
  tee "$scratch/suite.log" || failed=1
[[ $failed -eq 0 ]] || say "the whole-run suite failed under node"
# A table whose rows skip one by one is listed as skipped although its other
# rows ran (a failing row still fails it); the count says how many skipped.
say "$(grep -c ': Skipped$' "$scratch/suite.log") skips, each with the facility it needs, above"

# The example data through both programs, in both forms.
compare_examples "$scratch" node "$linux_program" node "$node_program"
[[ $examples_failed -eq 0 ]] || failed=1

# The page's engine: every command again and again in one module, against
# the Linux program and tools.
if node --test "$repo/tests/web/engine-calls.test.mjs" </dev/null >"$scratch/engine.log" 2>&1; then
  say "the engine's commands, called again and again in one module: $(grep -E '^# pass' "$scratch/engine.log")"
else
  cat "$scratch/engine.log"
  say "the engine's commands do not give the Linux bytes"
  failed=1
fi

say "done in $((SECONDS - started)) s"
[[ $failed -eq 0 ]] || differs "the WebAssembly program under node does not give the Linux bytes"
say "passed"
