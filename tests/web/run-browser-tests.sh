#!/usr/bin/env bash
# The page in headless Chromium, driven from node by puppeteer-core: its
# downloads, findings, progress and requests against the native program.
#
# The site is build-web/site (TOWERFLUX_SITE names another), built by
# web/build.sh; the native tools are those of build/ (or
# TOWERFLUX_NATIVE_BUILD), built here by the release preset when missing. Exit status 77 with a
# note when Chromium, node and npm, the npm package or the site cannot be had
# on this machine; any real difference fails. --no-build leaves a missing
# site missing (a skip) rather than running web/build.sh.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
step=browser
# shellcheck source=../platform-steps.sh
source "$repo/tests/platform-steps.sh"

build_site=1
[[ ${1:-} == --no-build ]] && build_site=0

chromium=${TOWERFLUX_CHROMIUM:-/usr/bin/chromium}
[[ -x $chromium ]] || cannot "no Chromium at $chromium"
command -v node >/dev/null || cannot "no node"
command -v npm >/dev/null || cannot "no npm"

site=${TOWERFLUX_SITE:-$repo/build-web/site}
if [[ ! -f $site/engine.js ]]; then
  [[ $build_site == 1 && -z ${TOWERFLUX_SITE:-} ]] || cannot "no site at $site (web/build.sh builds it)"
  command -v em++ >/dev/null || cannot "no site, and no emscripten to build it"
  bash "$repo/web/build.sh" || differs "web/build.sh failed"
fi
export TOWERFLUX_SITE=$site

native=${TOWERFLUX_NATIVE_BUILD:-$repo/build}
if [[ ! -x $native/towerflux || ! -x $native/towerflux-check || ! -x $native/towerflux-dump ]]; then
  [[ -z ${TOWERFLUX_NATIVE_BUILD:-} ]] || cannot "no native tools in $native"
  build release "$native"
fi
export TOWERFLUX_NATIVE_BUILD=$native

cd "$repo/tests/web"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
npm ci --no-audit --no-fund --loglevel=error >"$log" 2>&1 || {
  cat "$log"
  cannot "npm ci could not install puppeteer-core"
}
say "site $site, native tools $native, $("$chromium" --version 2>/dev/null)"
node --test results.test.mjs page.test.mjs || differs "the page differs from the native program"
say "the page gives the native program's bytes"
