#!/usr/bin/env bash
# Builds the show for the browser into build/web/ (index.html, zotintro.js, .wasm, .data),
# and that folder as build/zotintro-web.zip, ready to upload as static files:
# Debian's emscripten, with SDL2 and libopenmpt built for wasm from Debian's sources of the
# native build's versions (web/libraries). The built libraries are kept under ${ZOT_CACHE:-~/.cache/zotintro}/web,
# keyed by library and toolchain version, so later builds take seconds.
# --libraries-only stops after the libraries.
set -euo pipefail
cd "$(dirname "$0")/.."
CACHE="${ZOT_CACHE:-$HOME/.cache/zotintro}"
JOBS="$(nproc)"
OUT=build/web

source tools/packages.sh
need_packages emscripten cmake make pkg-config dpkg-dev python3 googletest zip

# emcc's JavaScript optimizer finds Debian's acorn only here.
export NODE_PATH=/usr/share/nodejs
TOOLCHAIN="emscripten-$(emcc -dumpversion)"

# NAME=DIR lines for the unpacked sources.
eval "$(bash tools/library-sources.sh | sed -n 's/^\(libsdl2\|libopenmpt\)=/\1_src=/p')"

# Both libraries, built once for this pair of versions and this toolchain (web/libraries),
# beside the shared sources, never inside them.
# shellcheck disable=SC2154 # set by the eval above
LIBS="$CACHE/web/$(basename "$libsdl2_src")+$(basename "$libopenmpt_src")-$TOOLCHAIN"
if [ ! -f "$LIBS/.built" ]; then
  echo "== building SDL2 and libopenmpt for wasm into $LIBS" >&2
  start=$SECONDS
  rm -rf "$LIBS" "$LIBS.work"
  emcmake cmake -S web/libraries -B "$LIBS.work" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$LIBS" \
    -DSDL2_SOURCE="$libsdl2_src" -DOPENMPT_SOURCE="$libopenmpt_src" >/dev/null
  cmake --build "$LIBS.work" -j"$JOBS" >/dev/null
  cmake --install "$LIBS.work" >/dev/null
  rm -rf "$LIBS.work"
  touch "$LIBS/.built"
  echo "== libraries built in $((SECONDS - start)) s" >&2
fi
[ "${1:-}" = "--libraries-only" ] && exit 0

echo "== building the show for wasm" >&2
start=$SECONDS
# pkg-config's answers are cached in the build tree: other libraries, a fresh tree.
if [ "$(cat build/web-cmake/.libraries 2>/dev/null)" != "$LIBS" ]; then
  rm -rf build/web-cmake
  mkdir -p build/web-cmake
  echo "$LIBS" > build/web-cmake/.libraries
fi
# Our builds of the libraries, never emscripten's own ports of them (those would download).
PKG_CONFIG_LIBDIR="$LIBS/lib/pkgconfig" emcmake cmake -S . -B build/web-cmake \
  -DCMAKE_BUILD_TYPE=Release -DZOT_TESTS=OFF -DZOT_BENCH=OFF -DZOT_WERROR=OFF \
  -DSDL2_DIR="$LIBS/lib/cmake/SDL2" -DCMAKE_EXE_LINKER_FLAGS="-L$LIBS/lib" -DZOT_WEB_OUT="$PWD/$OUT" >/dev/null
cmake --build build/web-cmake -j"$JOBS" --target zotintro_web web_unit_tests
source tools/archives.sh
reproducible_zip "$OUT" build/zotintro-web.zip
echo "== show built in $((SECONDS - start)) s into $OUT and build/zotintro-web.zip" >&2
