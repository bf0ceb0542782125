#!/usr/bin/env bash
# Builds the show for the browser into build/web/ (index.html, zotintro.js, .wasm, .data),
# and that folder as build/zotintro-web.zip, ready to upload as static files:
# Debian's emscripten, with SDL2 and libopenmpt built for wasm from Debian's sources of the
# native build's versions (cmake/libraries, kept under ${ZOT_CACHE:-~/.cache/zotintro}/web and
# keyed by what goes into them), through the "web" CMake preset.
set -euo pipefail
cd "$(dirname "$0")/.."
OUT=build/web

source tools/packages.sh
need_profiles web
source tools/build-tree.sh

echo "== building the show for wasm" >&2
start=$SECONDS
fresh_unless_ninja build/web-cmake
cmake --preset web >/dev/null
cmake --build --preset web
source tools/archives.sh
reproducible_zip "$OUT" build/zotintro-web.zip
echo "== show built in $((SECONDS - start)) s into $OUT and build/zotintro-web.zip" >&2
