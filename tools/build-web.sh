#!/usr/bin/env bash
# Builds the show for the browser into build/web/ (index.html, zotintro.js, .wasm, .data):
# Debian's emscripten, with SDL2 and libopenmpt built for wasm from Debian's sources of the
# native build's versions. The built libraries are kept under ${ZOT_CACHE:-~/.cache/zotintro}/web,
# keyed by library and toolchain version, so later builds take seconds.
# --libraries-only stops after the libraries.
set -euo pipefail
cd "$(dirname "$0")/.."
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
CACHE="${ZOT_CACHE:-$HOME/.cache/zotintro}"
JOBS="$(nproc)"
OUT=build/web

need_packages() {
  local missing=()
  for p in "$@"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
  [ ${#missing[@]} -eq 0 ] && return 0
  $SUDO apt-get update
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}
need_packages emscripten cmake make pkg-config dpkg-dev python3

# emcc's JavaScript optimizer finds Debian's acorn only here.
export NODE_PATH=/usr/share/nodejs
TOOLCHAIN="emscripten-$(emcc -dumpversion)"

# NAME=DIR lines for the unpacked sources.
eval "$(bash tools/library-sources.sh | sed -n 's/^\(libsdl2\|libopenmpt\)=/\1_src=/p')"

# Builds a library once into $CACHE/web/NAME-VERSION-TOOLCHAIN: $1 source dir, $2 build function.
# Built beside the shared sources, never inside them.
cached_prefix() { echo "$CACHE/web/$(basename "$1")-$TOOLCHAIN"; }
build_once() {
  local src="$1" builder="$2" prefix work
  prefix="$(cached_prefix "$src")"
  [ -f "$prefix/.built" ] && return 0
  work="$CACHE/web/work-$(basename "$src")"
  rm -rf "$prefix" "$work" && mkdir -p "$work"
  echo "== building $(basename "$src") for wasm" >&2
  local start=$SECONDS
  (cd "$work" && "$builder" "$src" "$prefix")
  rm -rf "$work"
  touch "$prefix/.built"
  echo "== $(basename "$src") built in $((SECONDS - start)) s" >&2
}

build_sdl2() {
  # No threads: the show runs on the browser's main thread, sound included.
  emcmake cmake -S "$1" -B . -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$2" \
    -DSDL_STATIC=ON -DSDL_SHARED=OFF -DSDL_TEST=OFF -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF >/dev/null
  cmake --build . -j"$JOBS" >/dev/null
  cmake --install . >/dev/null
}

build_openmpt() {
  # Its config.sub knows wasm32 but not the emscripten triplet; only the module player itself.
  emconfigure "$1/configure" --host=wasm32 --prefix="$2" --disable-shared --enable-static \
    --disable-openmpt123 --disable-examples --disable-tests --disable-doxygen-doc \
    --without-zlib --without-mpg123 --without-ogg --without-vorbis --without-vorbisfile \
    --without-pulseaudio --without-portaudio --without-portaudiocpp --without-sdl2 \
    --without-sndfile --without-flac CXXFLAGS="-O2" CFLAGS="-O2" >/dev/null
  emmake make -j"$JOBS" >/dev/null
  emmake make install >/dev/null
}

# shellcheck disable=SC2154 # set by the eval above
build_once "$libsdl2_src" build_sdl2
# shellcheck disable=SC2154
build_once "$libopenmpt_src" build_openmpt
SDL_PREFIX="$(cached_prefix "$libsdl2_src")"
OPENMPT_PREFIX="$(cached_prefix "$libopenmpt_src")"
[ "${1:-}" = "--libraries-only" ] && exit 0

echo "== building the show for wasm" >&2
start=$SECONDS
# Our builds of the libraries, never emscripten's own ports of them (those would download).
PKG_CONFIG_LIBDIR="$OPENMPT_PREFIX/lib/pkgconfig" emcmake cmake -S . -B build/web-cmake \
  -DCMAKE_BUILD_TYPE=Release -DZOT_TESTS=OFF -DZOT_BENCH=OFF -DZOT_WERROR=OFF \
  -DSDL2_DIR="$SDL_PREFIX/lib/cmake/SDL2" -DCMAKE_EXE_LINKER_FLAGS="-L$OPENMPT_PREFIX/lib" -DZOT_WEB_OUT="$PWD/$OUT" >/dev/null
cmake --build build/web-cmake -j"$JOBS" --target zotintro_web web_unit_tests
echo "== show built in $((SECONDS - start)) s into $OUT" >&2
