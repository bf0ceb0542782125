#!/usr/bin/env bash
# Builds the show for 64-bit Windows on Debian 12: build/windows/zotintro-windows.zip holds
# zotintro.exe (SDL2, libopenmpt and the C++ runtime linked in), the data files and readme.txt.
# SDL2, libopenmpt and GoogleTest are cross-built once from Debian's sources and kept under
# ${ZOT_CACHE:-~/.cache/zotintro}/windows, keyed by their versions and the compiler's.
# With --tests it also builds the unit tests that test-windows.sh runs through Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$(pwd)"
WITH_TESTS=OFF
[ "${1:-}" = "--tests" ] && WITH_TESTS=ON
JOBS="$(nproc)"
CACHE="${ZOT_CACHE:-$HOME/.cache/zotintro}"
HOST=x86_64-w64-mingw32
OUT=build/windows
PACKAGES=(cmake make pkg-config dpkg-dev mingw-w64 g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
  googletest libsdl2-dev libopenmpt-dev wine wine64 xvfb xauth xdotool x11-utils imagemagick zip)

source tools/packages.sh

seconds_since() { echo $(( $(date +%s) - $1 )); }

# The toolchain's identity in cache keys: a new compiler, or new build options here (RECIPE),
# rebuild the libraries.
RECIPE=2
toolchain_id() { echo "gcc-$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix | tr '~:+' '___')-r$RECIPE"; }

# What the show never uses: input devices, power and locale queries, and the 3D renderers
# (frames are presented through SDL's software renderer).
SDL2_UNUSED=(-DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF
  -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_VULKAN=OFF -DSDL_OPENGL=OFF -DSDL_OPENGLES=OFF -DSDL_RENDER_D3D=OFF)

source tools/static-libraries.sh
source tools/archives.sh

build_gtest() {
  local prefix="$1"
  [ -f "$prefix/.built" ] && return 0
  rm -rf "$prefix" "$prefix.build"
  cmake -S /usr/src/googletest -B "$prefix.build" -DCMAKE_TOOLCHAIN_FILE="$ROOT/tools/windows/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -Dgtest_disable_pthreads=OFF >/dev/null
  cmake --build "$prefix.build" -j"$JOBS" >/dev/null
  cmake --install "$prefix.build" >/dev/null
  rm -rf "$prefix.build"
  touch "$prefix/.built"
}

write_readme() {
  cat <<'EOF'
zotintro - an invitation to the ZOT!Party 00
=============================================

A self-running real-time demo: a tracker song, 2D pixel effects and a flight through a
textured 3D room, about 1 min 51 s long. Keep the files of this folder together.

Start
  zotintro.exe       fills the screen (the picture is scaled up, black bars keep its shape)
  zotintro.exe 1     in a 320 x 240 window
                     (from a command prompt in this folder, or a shortcut with the argument 1)

Keys
  Escape ends the show; so does the window's close box. It ends by itself with the song.

Without a sound device the show still runs, silently and in time.
EOF
}

package() {
  local stage="$OUT/zip"
  rm -rf "$stage" "$OUT/zotintro-windows.zip"
  mkdir -p "$stage"
  cp "$OUT/build/zotintro.exe" "$stage/"
  cp data/* "$stage/"
  write_readme | sed 's/$/\r/' >"$stage/readme.txt"
  reproducible_zip "$stage" "$OUT/zotintro-windows.zip"
}

started=$(date +%s)
need_packages "${PACKAGES[@]}"
echo "packages: $(seconds_since "$started") s"

libraries_started=$(date +%s)
declare -A SOURCES
while IFS='=' read -r name dir; do SOURCES[$name]="$dir"; done < <(bash tools/library-sources.sh)
TOOLCHAIN="$(toolchain_id)"
BASE="$CACHE/windows/$TOOLCHAIN"
SDL2_PREFIX="$BASE/$(basename "${SOURCES[libsdl2]}")"
OPENMPT_PREFIX="$BASE/$(basename "${SOURCES[libopenmpt]}")"
GTEST_PREFIX="$BASE/googletest-$(dpkg-query -W -f='${Version}' googletest)"
timed() { local t; t=$(date +%s); "$@"; echo "  $1: $(seconds_since "$t") s"; }
timed build_sdl2 "${SOURCES[libsdl2]}" "$SDL2_PREFIX" \
  -DCMAKE_TOOLCHAIN_FILE="$ROOT/tools/windows/mingw-w64.cmake" "${SDL2_UNUSED[@]}"
timed build_openmpt "${SOURCES[libopenmpt]}" "$OPENMPT_PREFIX" \
  --host="$HOST" CC="$HOST-gcc-posix" CXX="$HOST-g++-posix" CFLAGS=-O2 CXXFLAGS=-O2
PREFIXES="$SDL2_PREFIX;$OPENMPT_PREFIX"
if [ "$WITH_TESTS" = ON ]; then
  timed build_gtest "$GTEST_PREFIX"
  PREFIXES="$PREFIXES;$GTEST_PREFIX"
fi
echo "libraries: $(seconds_since "$libraries_started") s"

show_started=$(date +%s)
export PKG_CONFIG_LIBDIR="$OPENMPT_PREFIX/lib/pkgconfig"
# Libraries found elsewhere than last time: CMake must look them up afresh.
if [ "$(cat "$OUT/build/.prefixes" 2>/dev/null)" != "$PREFIXES" ]; then
  rm -f "$OUT/build/CMakeCache.txt" "$OUT/build/.prefixes"
fi
cmake -S . -B "$OUT/build" -DCMAKE_TOOLCHAIN_FILE="$ROOT/tools/windows/mingw-w64.cmake" \
  -DZOT_WINDOWS_PREFIXES="$PREFIXES" -DCMAKE_PREFIX_PATH="$PREFIXES" -DCMAKE_BUILD_TYPE=Release \
  -DZOT_WERROR=ON -DZOT_TOOLS=OFF -DZOT_BENCH=OFF -DZOT_TESTS="$WITH_TESTS" \
  -DZOT_TEST_AREAS="platform;music;display;director" >/dev/null
echo "$PREFIXES" >"$OUT/build/.prefixes"
cmake --build "$OUT/build" -j"$JOBS" --target zotintro
[ "$WITH_TESTS" = ON ] && cmake --build "$OUT/build" -j"$JOBS"
package
echo "show: $(seconds_since "$show_started") s"
echo "$OUT/zotintro-windows.zip: $(stat -c %s "$OUT/zotintro-windows.zip") bytes," \
  "zotintro.exe $(stat -c %s "$OUT/build/zotintro.exe") bytes"
