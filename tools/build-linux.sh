#!/usr/bin/env bash
# Builds the show for any x86-64 Linux desktop: build/linux/zotintro-linux-x86_64.tar.gz holds
# zotintro (SDL2, libopenmpt and the C++ runtime linked in; X11, Wayland, ALSA and PulseAudio
# loaded at run time as SDL does, when the system has them), the data files and README.txt.
# SDL2 and libopenmpt are built once from Debian's sources of the native build's versions and
# kept under ${ZOT_CACHE:-~/.cache/zotintro}/linux, keyed by the compiler and the recipe below.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$(pwd)"
JOBS="$(nproc)"
CACHE="${ZOT_CACHE:-$HOME/.cache/zotintro}"
OUT=build/linux
NAME=zotintro-linux-x86_64
# The headers of every backend SDL loads at run time: without them SDL's configure quietly
# leaves the backend out, which the check after the build catches.
PACKAGES=(cmake make g++ pkg-config dpkg-dev binutils libsdl2-dev libopenmpt-dev
  libx11-dev libxext-dev libxcursor-dev libxi-dev libxfixes-dev libxrandr-dev libxss-dev libxinerama-dev
  libxkbcommon-dev libwayland-dev libwayland-bin wayland-protocols libegl-dev libdecor-0-dev
  libasound2-dev libpulse-dev)

source tools/packages.sh
source tools/static-libraries.sh
source tools/archives.sh

# Everything SDL can do without that the show never asks for, and the sound servers other than
# ALSA and PulseAudio (PipeWire desktops serve PulseAudio clients). What stays is loaded with
# dlopen from the system's own libraries, so the program needs none of them to start.
SDL2_LINUX=(-DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF
  -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_JACK=OFF -DSDL_ESD=OFF -DSDL_ARTS=OFF -DSDL_NAS=OFF -DSDL_SNDIO=OFF
  -DSDL_FUSIONSOUND=OFF -DSDL_PIPEWIRE=OFF -DSDL_LIBSAMPLERATE=OFF -DSDL_DIRECTFB=OFF -DSDL_KMSDRM=OFF
  -DSDL_RPI=OFF -DSDL_VIVANTE=OFF -DSDL_RPATH=OFF -DSDL_X11_SHARED=ON -DSDL_WAYLAND_SHARED=ON
  -DSDL_ALSA_SHARED=ON -DSDL_PULSEAUDIO_SHARED=ON)
# What the program must be able to load at run time; a build without one of these is refused.
SDL2_BACKENDS=(SDL_VIDEO_DRIVER_X11_DYNAMIC SDL_VIDEO_DRIVER_WAYLAND_DYNAMIC
  SDL_AUDIO_DRIVER_ALSA_DYNAMIC SDL_AUDIO_DRIVER_PULSEAUDIO_DYNAMIC)

# The cache key: the compiler and a digest of the recipe (the functions and options above).
recipe_id() {
  { g++ --version | head -1; declare -f build_sdl2 build_openmpt; echo "${SDL2_LINUX[*]} ${OPENMPT_LIBRARY_ONLY[*]}"; } |
    sha256sum | cut -c1-12
}

check_backends() {
  local config="$1/include/SDL2/SDL_config.h" define
  for define in "${SDL2_BACKENDS[@]}"; do
    grep -q "^#define $define " "$config" || { echo "build-linux: SDL2 was built without $define" >&2; exit 1; }
  done
}

write_readme() {
  cat <<'TEXT'
zotintro - an invitation to the ZOT!Party 00
=============================================

A self-running real-time demo: a tracker song, 2D pixel effects and a flight through a
textured 3D room, about 1 min 51 s long. Keep the files of this folder together.

Needs: an x86-64 Linux with glibc 2.34 or newer (2021 on), X11 or Wayland (through
XWayland or SDL_VIDEODRIVER=wayland), ALSA or PulseAudio (PipeWire serves either).
Nothing else to install: SDL2, libopenmpt and the C++ runtime are inside the program.

Start (in a terminal, from this folder: the show reads its files from the current folder)
  ./zotintro         fills the screen (the picture is scaled up, black bars keep its shape)
  ./zotintro 1       in a 320 x 240 window

Keys
  Escape ends the show; so does the window's close box. It ends by itself with the song.

Without a sound device the show still runs, silently and in time.
TEXT
}

need_packages "${PACKAGES[@]}"

started=$SECONDS
declare -A SOURCES
while IFS='=' read -r name dir; do SOURCES[$name]="$dir"; done < <(bash tools/library-sources.sh)
BASE="$CACHE/linux/gcc-$(gcc -dumpfullversion)-$(recipe_id)"
SDL2_PREFIX="$BASE/$(basename "${SOURCES[libsdl2]}")"
OPENMPT_PREFIX="$BASE/$(basename "${SOURCES[libopenmpt]}")"
# Source paths mapped away: the libraries' bytes do not depend on where the cache is.
build_sdl2 "${SOURCES[libsdl2]}" "$SDL2_PREFIX" "${SDL2_LINUX[@]}" \
  -DCMAKE_C_FLAGS="-ffile-prefix-map=${SOURCES[libsdl2]}=sdl2 -ffile-prefix-map=$SDL2_PREFIX.build=sdl2"
check_backends "$SDL2_PREFIX"
map="-ffile-prefix-map=$OPENMPT_PREFIX.build=libopenmpt"
build_openmpt "${SOURCES[libopenmpt]}" "$OPENMPT_PREFIX" CFLAGS="-O2 $map" CXXFLAGS="-O2 $map"
echo "libraries: $((SECONDS - started)) s ($BASE)" >&2

started=$SECONDS
PREFIXES="$SDL2_PREFIX;$OPENMPT_PREFIX"
# Libraries found elsewhere than last time: CMake must look them up afresh.
if [ "$(cat "$OUT/build/.prefixes" 2>/dev/null)" != "$PREFIXES" ]; then
  rm -f "$OUT/build/CMakeCache.txt" "$OUT/build/.prefixes"
fi
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# The newest glibc the program may ask for: 2021's desktops (Ubuntu 21.10, Fedora 35) have it.
GLIBC_OLDEST=2.34
# Only our static libopenmpt is visible to pkg-config. The C++ runtime goes in; libgcc_s stays
# the system's (every distribution has it, and the static unwinder would need glibc 2.35).
compat="$ROOT/$OUT/glibc_compat.o"
mkdir -p "$OUT"
gcc -O2 -c tools/linux/glibc_compat.c -o "$compat"
PKG_CONFIG_LIBDIR="$OPENMPT_PREFIX/lib/pkgconfig" cmake -S . -B "$OUT/build" "${launcher[@]}" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$PREFIXES" -DSDL2_DIR="$SDL2_PREFIX/lib/cmake/SDL2" \
  -DZOT_WERROR=ON -DZOT_TOOLS=OFF -DZOT_BENCH=OFF -DZOT_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="-ffile-prefix-map=$ROOT=." \
  -DCMAKE_EXE_LINKER_FLAGS="-static-libstdc++ -s $compat" >/dev/null
echo "$PREFIXES" >"$OUT/build/.prefixes"
cmake --build "$OUT/build" -j"$JOBS" --target zotintro
newest="$(objdump -T "$OUT/build/zotintro" | grep -o 'GLIBC_[0-9.]*' | sed 's/GLIBC_//' | sort -Vu | tail -n 1)"
if [ "$(printf '%s\n%s\n' "$newest" "$GLIBC_OLDEST" | sort -V | tail -n 1)" != "$GLIBC_OLDEST" ]; then
  echo "build-linux: zotintro needs glibc $newest, newer than $GLIBC_OLDEST:" >&2
  objdump -T "$OUT/build/zotintro" | grep -F "GLIBC_$newest" >&2
  exit 1
fi

stage="$OUT/$NAME"
rm -rf "$stage"
mkdir -p "$stage"
cp "$OUT/build/zotintro" "$stage/"
cp data/* "$stage/"
write_readme >"$stage/README.txt"
reproducible_targz "$stage" "$OUT/$NAME.tar.gz"
echo "show: $((SECONDS - started)) s" >&2
echo "$OUT/$NAME.tar.gz: $(stat -c %s "$OUT/$NAME.tar.gz") bytes, zotintro $(stat -c %s "$stage/zotintro") bytes"
