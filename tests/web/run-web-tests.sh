#!/usr/bin/env bash
# The browser edition from start to end: installs what this machine lacks of
# it (Debian's emscripten, nodejs, npm and chromium); builds the site and the
# node programs (web/build.sh) and runs the whole-run suite and the examples
# under node against the native program (run-e2e-under-node.sh); then the
# page in headless Chromium on that site (run-browser-tests.sh).
#
# Exit status: 0 when everything agrees, 1 on a real difference, 77 when this
# machine cannot make the checks (a note names what is missing).
set -uo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$repo"
started=$SECONDS

need=()
command -v em++ >/dev/null || need+=(emscripten)
command -v node >/dev/null || need+=(nodejs)
command -v npm >/dev/null || need+=(npm)
[ -x /usr/bin/chromium ] || need+=(chromium)
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo -n"
  echo "web: installing ${need[*]}"
  { $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive \
      $sudo apt-get install -y -qq "${need[@]}"; } >/dev/null 2>&1 ||
    echo "web: could not install ${need[*]}"
fi

if ! command -v em++ >/dev/null || ! command -v node >/dev/null; then
  echo "web: SKIPPED, no emscripten or node on this machine to build and run the browser edition"
  exit 77
fi

status=0
for step in tests/web/run-e2e-under-node.sh "tests/web/run-browser-tests.sh --no-build"; do
  step_status=0
  bash $step </dev/null || step_status=$?
  case $step_status in
    0) ;;
    77) echo "web: SKIPPED $step on this machine (see the note above)"
        [ "$status" -ne 0 ] || status=77 ;;
    *) echo "web: FAILED, $step"; exit 1 ;;
  esac
done
echo "web: done in $((SECONDS - started)) s"
exit "$status"
