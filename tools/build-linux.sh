#!/usr/bin/env bash
# Builds the show for any x86-64 Linux desktop: build/linux/zotintro-linux-x86_64.tar.gz holds
# zotintro (SDL2, libopenmpt and the C++ runtime linked in; X11, Wayland, ALSA and PulseAudio
# loaded at run time as SDL does, when the system has them), the data files and README.txt.
# The "linux-static" CMake preset: SDL2 and libopenmpt are built once from Debian's sources of
# the native build's versions (cmake/libraries, which also refuses an SDL2 that cannot load
# those backends) and kept under ${ZOT_CACHE:-~/.cache/zotintro}/linux, keyed by what goes into them.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$(pwd)"
OUT=build/linux
NAME=zotintro-linux-x86_64

source tools/packages.sh
source tools/build-tree.sh
source tools/archives.sh

write_readme() {
  readme_opening
  cat <<'TEXT'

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

need_profiles release

started=$SECONDS
# The newest glibc the program may ask for: 2021's desktops (Ubuntu 21.10, Fedora 35) have it.
GLIBC_OLDEST=2.34
# The C++ runtime goes in; libgcc_s stays the system's (every distribution has it, and the static unwinder would need glibc 2.35).
compat="$ROOT/$OUT/glibc_compat.o"
mkdir -p "$OUT"
gcc -O2 -c tools/linux/glibc_compat.c -o "$compat"
fresh_unless_ninja "$OUT/build"
cmake --preset linux-static -DCMAKE_EXE_LINKER_FLAGS="-static-libstdc++ -s $compat" >/dev/null
cmake --build --preset linux-static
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
