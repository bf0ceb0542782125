#!/usr/bin/env bash
# Builds the show for 64-bit Windows on Debian 12: build/windows/zotintro-windows.zip holds
# zotintro.exe (SDL2, libopenmpt and the C++ runtime linked in), the data files and readme.txt.
# The "windows" CMake preset: SDL2 and libopenmpt are cross-built once from Debian's sources
# (cmake/libraries) and kept under ${ZOT_CACHE:-~/.cache/zotintro}/windows, keyed by what goes
# into them. With --tests it also builds the unit tests that test-windows.sh runs through Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
WITH_TESTS=OFF
[ "${1:-}" = "--tests" ] && WITH_TESTS=ON
OUT=build/windows

source tools/packages.sh
source tools/build-tree.sh
source tools/archives.sh

write_readme() {
  readme_opening
  cat <<'EOF'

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

started=$SECONDS
need_profiles windows
fresh_unless_ninja "$OUT/build"
cmake --preset windows >/dev/null
echo "packages and libraries: $((SECONDS - started)) s"

started=$SECONDS
cmake --build --preset windows --target zotintro
[ "$WITH_TESTS" = ON ] && cmake --build --preset windows
package
echo "show: $((SECONDS - started)) s"
echo "$OUT/zotintro-windows.zip: $(stat -c %s "$OUT/zotintro-windows.zip") bytes," \
  "zotintro.exe $(stat -c %s "$OUT/build/zotintro.exe") bytes"
