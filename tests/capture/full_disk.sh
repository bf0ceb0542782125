#!/usr/bin/env bash
# zotcapture to a full disk: a 1 MB tmpfs where mounting is allowed (root), else a 1 MB file
# size limit. The capture must end with status 1 and one line naming the output asked for
# and the system's reason, remove its temporary files and leave no half-written frame.
# Usage: full_disk.sh ZOTCAPTURE DATA_DIR mp4|webm|png
set -euo pipefail
capture=$1 data=$2 kind=$3
work=$(mktemp -d)
mounted=""
cleanup() {
  [ -n "$mounted" ] && umount "$work/disk" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; sed 's/^/  capture: /' "$work/stderr" >&2 || true; exit 1; }

if [ "$kind" != png ] && ! command -v ffmpeg >/dev/null 2>&1; then
  echo "ffmpeg is not installed: skipped"
  exit 0
fi
mkdir "$work/disk"
if mount -t tmpfs -o size=1m tmpfs "$work/disk" 2>/dev/null; then
  mounted=1
  limit=unlimited
else
  limit=1024  # blocks of 1 kB; a write past it fails with EFBIG once SIGXFSZ is ignored
fi
case "$kind" in
  mp4) out="$work/disk/show.mp4" ;;
  webm) out="$work/disk/show.webm" ;;
  png) out="$work/disk/frames/" scale=4 ;;  # large frames: a frame, not the sound, meets the full disk
esac

status=0
( trap '' XFSZ; ulimit -f "$limit"; exec "$capture" --data "$data" --out "$out" --fps 30 --to 30 --scale "${scale:-1}" ) \
  >/dev/null 2>"$work/stderr" || status=$?
[ "$status" = 1 ] || fail "status $status, not 1"
echo "mounted tmpfs: ${mounted:-no (file size limit)}"
cat "$work/stderr"
grep -Eq "^zotcapture: cannot write ${out%/}[^ ]*: (No space left on device|File too large)$" "$work/stderr" ||
  fail "no line naming $out and the system's reason"
[ "$(grep -c 'cannot write' "$work/stderr")" = 1 ] || fail "more than one failure line"
! grep -qi "libpng\|ffmpeg failed\|frame [0-9]" "$work/stderr" || fail "a message other than ours"
leftovers=$(find "$work/disk" -name '*.part*' -o -name '*.video.*' -o -name '*.audio.wav')
[ -z "$leftovers" ] || fail "temporary files left: $leftovers"
case "$kind" in
  mp4 | webm) [ ! -e "$out" ] || fail "a half-made $out was left" ;;
  png)
    # Every frame there is whole: the failed one was never given its name.
    for frame in "$out"frame-*.png; do
      [ -e "$frame" ] || break
      identify -regard-warnings "$frame" >/dev/null 2>&1 || fail "$frame is not a whole PNG"
    done
    ;;
esac
echo "ok"
