#!/usr/bin/env bash
# Makes what a release publishes, in dist/: the Linux build, the Windows zip, the web page's
# zip, a video of the whole show, zotintro.nfo and SHA256SUMS over them. Every archive is made
# with fixed times, owners and order (tools/archives.sh), so the same commit gives the same bytes.
# --no-video leaves out zotintro.mp4 (capturing and encoding it takes minutes); --out DIR
# writes DIR instead of dist/.
set -euo pipefail
cd "$(dirname "$0")/.."
DIST=dist
VIDEO=1
while [ $# -gt 0 ]; do
  case "$1" in
    --no-video) VIDEO=0 ;;
    --out) DIST="$2"; shift ;;
    *) echo "usage: release.sh [--no-video] [--out DIR]" >&2; exit 2 ;;
  esac
  shift
done

source tools/packages.sh
source tools/archives.sh
export SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH="$(source_date_epoch)"

# The video: zotcapture renders the show's 320 x 240 frames and its sound exactly, ffmpeg scales
# them 4 times with nearest pixels to 1280 x 960 and centres that in 1440 x 1080 (1080 lines
# get video sites' better quality tier; 4.5 times would smear the pixels unevenly).
# A fixed encoder thread count and bit-exact flags: the picture's bytes depend on the frames, not
# on the machine's cores or the encoder's version strings. (The sound's do not repeat: the
# music library dithers its 16-bit output with noise seeded afresh each run.)
make_video() {
  local frames=build/release-video
  need_profiles test >/dev/null
  cmake -S . -B build/capture -DCMAKE_BUILD_TYPE=Release -DZOT_TESTS=OFF -DZOT_BENCH=OFF >/dev/null
  cmake --build build/capture -j"$(nproc)" --target zotcapture
  rm -rf "$frames"
  ./build/capture/zotcapture --data data --fps 60 --out "$frames/"
  ffmpeg -nostdin -y -loglevel error -framerate 60 -i "$frames/frame-%06d.png" -i "$frames/audio.wav" \
    -vf "scale=1280:960:flags=neighbor,pad=1440:1080:80:60,scale=out_color_matrix=bt709:out_range=tv,format=yuv420p" \
    -c:v libx264 -preset medium -crf 16 -threads 2 \
    -colorspace bt709 -color_primaries bt709 -color_trc bt709 -color_range tv \
    -c:a aac -b:a 192k -movflags +faststart \
    -fflags +bitexact -flags:v +bitexact -flags:a +bitexact -map_metadata -1 -map_chapters -1 \
    "$frames/zotintro.mp4"
  mv "$frames/zotintro.mp4" "$DIST/zotintro.mp4"
  rm -rf "$frames"
}

rm -rf "$DIST"
mkdir -p "$DIST"
echo "== the Linux build" >&2
bash tools/build-linux.sh
cp build/linux/zotintro-linux-x86_64.tar.gz "$DIST/"
echo "== the Windows build" >&2
bash tools/build-windows.sh
cp build/windows/zotintro-windows.zip "$DIST/"
echo "== the web page" >&2
bash tools/build-web.sh
cp build/zotintro-web.zip "$DIST/"
if [ "$VIDEO" = 1 ]; then
  echo "== the video" >&2
  make_video
fi
echo "== zotintro.nfo" >&2
bash tools/release-nfo.sh "$DIST" build/linux/zotintro-linux-x86_64/zotintro >"$DIST/zotintro.nfo"
(cd "$DIST" && find . -maxdepth 1 -type f ! -name SHA256SUMS -printf '%P\n' | LC_ALL=C sort |
  xargs sha256sum -- >SHA256SUMS)
ls -l "$DIST" >&2
