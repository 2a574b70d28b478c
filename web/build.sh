#!/usr/bin/env bash
# Builds the WebAssembly forms of towerflux with emscripten (Debian's
# package) into build-web/:
#   node/towerflux.js, towerflux-check.js, towerflux-dump.js (+ .wasm): the
#     program and its tools for node, on the real file system;
#   site/: the page, ready for any static file server or to be published as
#     it is: its files from web/, the engine (engine.js + engine.wasm: the
#     program, towerflux-check and towerflux-dump in one module) and the
#     example data for its "load the example" button.
#
#   web/build.sh                         # then: cd build-web/site && python3 -m http.server
#   TOWERFLUX_JOBS=N web/build.sh        # N compilers at a time (default: one per core)
#
# Needs cmake, emscripten and node. Exit status 0 when everything was built.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$repo/build-web
# The presets are looked up in the current directory.
cd "$repo"

for tool in cmake em++ em-config node; do
  command -v "$tool" >/dev/null || { echo "web/build.sh: $tool is missing (apt-get install emscripten)" >&2; exit 1; }
done
# em++ runs parts of itself under node, which finds their modules among
# Debian's only when told where they are, unless it is Debian's own node.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
toolchain=$(em-config EMSCRIPTEN_ROOT)/cmake/Modules/Platform/Emscripten.cmake

# The compilers' words are kept in build-web/build.log, shown when they fail.
mkdir -p "$out"
log=$out/build.log
cmake --preset web -DCMAKE_TOOLCHAIN_FILE="$toolchain" >"$log" 2>&1 ||
  { cat "$log"; exit 1; }
cmake --build --preset web -j "${TOWERFLUX_JOBS:-$(nproc)}" >>"$log" 2>&1 || { cat "$log"; exit 1; }
grep -q "extended arithmetic in software" "$log" ||
  { echo "web/build.sh: the build did not take the software extended type" >&2; exit 1; }

# The page's own files, beside the engine, and the example data.
site=$out/site
mkdir -p "$site/examples"
shopt -s nullglob
for file in "$repo"/web/*.{html,js,mjs,css,svg,png,ico,webmanifest}; do
  cp "$file" "$site/"
done
cp "$repo/examples/KVBMET.INP" "$repo/examples/TOWER.MET" "$site/examples/"

echo "web/build.sh: built into $out"
for file in "$out"/node/*.js "$out"/node/*.wasm "$site"/*; do
  [[ -f $file ]] || continue
  printf '  %-34s %8d bytes, %7d gzip -9\n' "${file#"$out"/}" "$(wc -c <"$file")" "$(gzip -9 -c "$file" | wc -c)"
done
total=0
while IFS= read -r -d '' file; do
  total=$((total + $(gzip -9 -c "$file" | wc -c)))
done < <(find "$site" -type f -print0)
echo "  site/ in all, compressed:           $total bytes gzip -9"
