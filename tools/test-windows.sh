#!/usr/bin/env bash
# Builds the Windows show and its unit tests (build-windows.sh --tests), runs the unit tests
# through Wine with ctest, then runs the zip's zotintro.exe under Wine on Xvfb: the window,
# Escape, time kept with an ALSA null device and with no sound device, full screen.
# --zip PATH runs only the zip's checks, on that zip (the release's); either way the digest of
# the zip that passed is left in build/checked/, so the release test need not run them again.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$(pwd)"
OUT="$ROOT/build/windows"
TITLE="Zot!Studios Invitation to the ZOT!Party 00"
SONG_SECONDS=20
TIME_TOLERANCE=0.2

ZIP="$OUT/zotintro-windows.zip"
if [ "${1:-}" = "--zip" ]; then
  ZIP="$(realpath "$2")"
  mkdir -p "$OUT"
  source tools/packages.sh
  need_profiles windows
else
  bash tools/build-windows.sh --tests
fi

export WINEPREFIX="$OUT/wine" WINEDEBUG=-all WINEARCH=win64
# No Mono or Gecko installer prompts; sound only through ALSA, as the runs below set it up.
BASE_OVERRIDES="mscoree,mshtml=;winepulse.drv,wineoss.drv=d"
export WINEDLLOVERRIDES="$BASE_OVERRIDES"
source tests/support/e2e.sh
cleanup_more() { wineserver -k 2>/dev/null || true; }

# A new display needs a new Wine server: Wine's desktop process keeps the display it began on.
start_display() {
  wineserver -k 2>/dev/null || true
  wineserver -w
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; fi
  start_xvfb "$1"
}

wineserver -p 60 || true  # one Wine server for every test program (unless one runs already)
wineboot -i >/dev/null 2>&1 || true
if [ "${1:-}" != "--zip" ]; then
  echo "== Windows unit tests through Wine"
  ctest --preset windows -j"$(nproc)"
fi

echo "== the zip under Wine"
mkdir "$work/show" "$work/home"
(cd "$work/show" && cmake -E tar xf "$ZIP")
for f in zotintro.exe readme.txt zotintro.xm spiral.ase mask.pcx; do
  [ -f "$work/show/$f" ] || fail "the zip holds no $f"
done
# A GUI program that needs no DLL but Windows' own.
dump="$(x86_64-w64-mingw32-objdump -p "$work/show/zotintro.exe")"
grep -q 'Subsystem.*Windows GUI' <<<"$dump" || fail "zotintro.exe is not a GUI program"
grep -q 'file format pei-x86-64' <<<"$dump" || fail "zotintro.exe is not 64-bit"
foreign=$(awk '/DLL Name:/ { print tolower($3) }' <<<"$dump" |
  grep -Ev '^(kernel32|user32|gdi32|winmm|imm32|ole32|oleaut32|version|advapi32|setupapi|shell32|msvcrt|api-ms-win-.*)\.dll$' || true)
[ -z "$foreign" ] || fail "zotintro.exe needs $foreign"

# start_show ARGS...: runs the zip's program from its folder; its debug lines go to stderr.
start_show() {
  launched=$(now_ns)
  (cd "$work/show" && exec env WINEDEBUG=-all,+debugstr,+timestamp wine zotintro.exe "$@") \
    >"$work/stdout" 2>"$work/stderr" &
  app=$!
}

# The program's progress lines as "wine_s=SECONDS key=value ...", from Wine's
# "<seconds>:<thread>:warn:debugstr:OutputDebugStringA "zotintro: progress key=value ...\n"".
progress_lines() {
  sed -n 's/^\([0-9.]*\):.*"zotintro: progress \(.*\)\\n"$/wine_s=\1 \2/p' "$work/stderr"
}

# Waits for the progress line saying the song has played SECONDS, then checks that the song's
# heard position, the program's clock and Wine's clock agree within the tolerance since the
# first such line.
expect_time_kept() {
  local label=$1 line="" first
  for _ in $(seq $(( (SONG_SECONDS + 15) * 10 ))); do
    line=$(progress wine_s heard_s played_s | awk -v s="$SONG_SECONDS" '$3 >= s { print; exit }')
    [ -n "$line" ] && break
    kill -0 "$app" 2>/dev/null || fail "$label: the show ended early"
    sleep 0.1
  done
  [ -n "$line" ] || fail "$label: no word of the song after $SONG_SECONDS s"
  first=$(progress wine_s heard_s played_s | head -n 1)
  printf '%s\n%s\n' "$first" "$line" | awk -v tol="$TIME_TOLERANCE" -v label="$label" '
    { wine[NR] = $1; heard[NR] = $2; played[NR] = $3 }
    END {
      h = heard[2] - heard[1]; p = played[2] - played[1]; w = wine[2] - wine[1];
      printf "%s: song heard %.3f s, program clock %.3f s, Wine clock %.3f s\n", label, h, p, w;
      exit (h - p < -tol || h - p > tol || h - w < -tol || h - w > tol) ? 1 : 0 }' ||
    fail "$label: the song did not keep time"
}

# The first frame, then frames a second.
report_frames() {
  local first_ms
  first_ms=$(progress frames clock_s | awk '$1 == 1 { print int($2 * 1000); exit }')
  echo "first frame at ${first_ms:-?} ms of the program's clock," \
    "$(( (first_frame_seen - launched) / 1000000 )) ms after wine was started"
  progress frames clock_s | awk '{ n[++k] = $1; t[k] = $2 }
    END { if (k > 3) printf "frame rate %.1f frames/s windowed\n", (n[k] - n[2]) / (t[k] - t[2]) }'
}

wait_first_frame() {
  for _ in $(seq 1200); do
    [ -n "$(progress frames | awk '$1 == 1')" ] && break
    sleep 0.01
  done
  first_frame_seen=$(now_ns)
  [ -n "$(progress frames | awk '$1 == 1')" ] || fail "no frame presented"
}

echo "-- windowed, ALSA null device: window, time kept, Escape"
printf 'pcm.!default { type null }\n' >"$work/home/.asoundrc"
start_display 1024x768
HOME="$work/home" start_show 1
id=$(find_window "$TITLE")
wait_first_frame
sleep 1.5
place=$(xdotool getwindowgeometry "$id" | awk '/Position:/ { p = $2 } /Geometry:/ { g = $2 } END { print g "+" p }')
[ "$place" = "320x240+10,10" ] || fail "client area $place, not 320x240 at (10, 10)"
import -window root -crop 320x240+10+10 +repage "$work/client.png"
expect_opening "$work/client.png"
! grep -q '^music: ' "$work/stderr" || fail "silent with the ALSA null device"
expect_time_kept "ALSA null device"
report_frames
send_escape "$id"
wait_exit 5
[ "$status" = 0 ] || fail "exit status $status after Escape"

echo "-- windowed, no sound device: silent and in time"
rm -f "$work/home/.asoundrc"
HOME="$work/home" WINEDLLOVERRIDES="$BASE_OVERRIDES;winealsa.drv=d" start_show 1
id=$(find_window "$TITLE")
expect_time_kept "no sound device"
grep -q '^music: no audio device' "$work/stderr" || fail "no word of the missing sound device"
send_escape "$id"
wait_exit 5
[ "$status" = 0 ] || fail "exit status $status after Escape"

echo "-- full screen"
start_display 1280x720
HOME="$work/home" WINEDLLOVERRIDES="$BASE_OVERRIDES;winealsa.drv=d" start_show
id=$(find_window "$TITLE")
wait_first_frame
sleep 1.5
geometry=$(xdotool getwindowgeometry "$id" | awk '/Geometry:/ { print $2 }')
[ "$geometry" = 1280x720 ] || fail "full screen window is $geometry"
import -window root "$work/root.png"
expect_full_screen "$work/root.png"
send_escape "$id"
wait_exit 5
[ "$status" = 0 ] || fail "exit status $status after Escape"
mkdir -p "$ROOT/build/checked"
sha256sum <"$ZIP" | cut -c1-64 >"$ROOT/build/checked/zotintro-windows.zip"
echo "== Windows tests passed"
