#!/usr/bin/env bash
# Writes the release's zotintro.nfo on standard output: plain ASCII, at most 80 columns.
# Usage: release-nfo.sh DIST LINUX_PROGRAM (the nfo lists the files of DIST and the oldest
# glibc the Linux program needs, as objdump reads its symbol versions).
set -euo pipefail
cd "$(dirname "$0")/.."
DIST="$1"
PROGRAM="$2"

# The newest glibc symbol version the program asks for, e.g. 2.34.
glibc_needed() {
  objdump -T "$PROGRAM" | grep -o 'GLIBC_[0-9.]*' | sed 's/GLIBC_//' | sort -Vu | tail -n 1
}

# The upstream version in an unpacked Debian source folder's name (libsdl2-2.26.5+dfsg-1).
upstream() { basename "$1" | sed 's/^[a-z0-9]*-//; s/[+-].*$//'; }

has() { [ -f "$DIST/$1" ]; }

declare -A SOURCES
while IFS='=' read -r name dir; do SOURCES[$name]="$dir"; done < <(bash tools/library-sources.sh 2>/dev/null)
SDL2="$(upstream "${SOURCES[libsdl2]}")"
OPENMPT="$(upstream "${SOURCES[libopenmpt]}")"
GLIBC="$(glibc_needed)"
COMMIT="$(git rev-parse --short=12 HEAD)"
DAY="$(TZ=UTC date -d "@${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}" +%Y-%m-%d)"

nfo() {
  cat <<TEXT

      ######   ####   ######  ##  ##   ##  ######  #####    ####
         ##   ##  ##    ##    ##  ###  ##    ##    ##  ##  ##  ##
        ##    ##  ##    ##    ##  ## # ##    ##    #####   ##  ##
       ##     ##  ##    ##    ##  ##  ###    ##    ##  ##  ##  ##
      ######   ####     ##    ##  ##   ##    ##    ##  ##   ####

             Zot!Studios  presents  an invitation to the ZOT!Party 00

 ---[ the party ]--------------------------------------------------------------

      when    Fri 14 - Sun 16 July 2000
      where   Kez Harbour Hall, Wubo
      compos  demo, intro, music, pixels
      bring   computer, cables, sleeping bag

 ---[ the show ]---------------------------------------------------------------

   A self-running real-time invitation, 1 min 51 s, to its own tracker song:
   a mask traced by glowing particles, pictures smeared towards a drifting
   crosshair, a textured 3D flight through a spiral room, then the logo
   through a ripple lens and the invitation text. 320 x 240 pixels, in a
   window or scaled up to full screen with crisp pixels between black bars.

 ---[ what it needs ]----------------------------------------------------------

   Linux     x86-64, glibc $GLIBC or newer, X11 or Wayland, ALSA or PulseAudio
             (PipeWire serves either); nothing to install
   Windows   64-bit Windows; nothing to install (runs under Wine as well)
   Web       a current browser with WebAssembly and Web Audio
TEXT
  has zotintro.mp4 && echo "   Video     any player of H.264 + AAC in MP4"
  cat <<TEXT

 ---[ how to run ]-------------------------------------------------------------

   Linux     tar xzf zotintro-linux-x86_64.tar.gz
             cd zotintro-linux-x86_64
             ./zotintro          full screen
             ./zotintro 1        in a 320 x 240 window
   Windows   unpack zotintro-windows.zip, then start zotintro.exe (full
             screen), or zotintro.exe 1 from a prompt (in a window)
   Web       unpack zotintro-web.zip onto any web server (static files; a
             browser will not load it from file://, so for a local look:
             python3 -m http.server in that folder), open the page, click
             Start; Full screen fills the screen
TEXT
  has zotintro.mp4 && echo "   Video     zotintro.mp4: 1440 x 1080, 60 frames a second, 4 times pixels"
  cat <<TEXT

   Escape ends the show, as does the close box; it ends by itself with the
   song. Without a sound device it runs on silently, in time.

 ---[ credits ]----------------------------------------------------------------

   code       Zot!Studios (the zotintro team)
   graphics   Zot!Studios: every picture and texture from our own generators
   music      Zot!Studios: "zotintro", an XM song from our own song generator

 ---[ how every file was made ]------------------------------------------------

   All from the zotintro sources at commit $COMMIT ($DAY) with
   bash tools/release.sh. Run again, the same commit gives the same bytes,
   but for the video's sound: the music library dithers it with fresh noise.

   data (in every build)      tools/make-data.sh: our generators write the
                              song, the scene, the pictures and the mask
   zotintro-linux-x86_64.tar.gz
                              tools/build-linux.sh: gcc $(gcc -dumpfullversion), SDL2 $SDL2 and
                              libopenmpt $OPENMPT built statically from Debian
                              12's sources; SDL loads X11, Wayland, ALSA and
                              PulseAudio from the system at run time
   zotintro-windows.zip       tools/build-windows.sh: mingw-w64, the same
                              SDL2 and libopenmpt sources cross-built
   zotintro-web.zip           tools/build-web.sh: Debian's emscripten, the
                              same SDL2 and libopenmpt sources built to wasm
TEXT
  has zotintro.mp4 && cat <<TEXT
   zotintro.mp4               zotcapture renders the show offline, frame by
                              frame in step with the song; ffmpeg scales it
                              4 times (nearest), pads it to 1440 x 1080 and
                              encodes H.264 (crf 16) + AAC (192 kbit/s)
TEXT
  cat <<TEXT
   zotintro.nfo               tools/release-nfo.sh
   SHA256SUMS                 sha256sum of the files above

                                                  -- Zot!Studios, see you there!
TEXT
}

text="$(nfo)"
wide="$(awk 'length($0) > 80 { print NR ": " length($0) }' <<<"$text")"
[ -z "$wide" ] || { echo "release-nfo: lines past 80 columns: $wide" >&2; exit 1; }
! LC_ALL=C grep -q '[^ -~]' <<<"$text" || { echo "release-nfo: not plain ASCII" >&2; exit 1; }
printf '%s\n' "$text"
