#!/usr/bin/env bash
# Picture against sound as heard, in real time: a private PulseAudio on a null sink in a
# private runtime folder, the show played through SDL's DRIVER (pulseaudio, or alsa through
# PulseAudio's ALSA plugin), the sink's monitor recorded and the window polled at 1 kHz on one
# clock by sync_watch, which finds each picture cue's sound against libopenmpt's rendering.
# Every cue must show within TOLERANCE_MS (default 10: the picture's 60 Hz step alone moves a
# cue by up to 8.3 ms either way, as each frame is drawn for the middle of its time on screen),
# and the flight's camera,
# matched against the capture's (ZOTCAPTURE), within FLIGHT_TOLERANCE_MS (default 20: a frame,
# and the camera path's start, which falls on a frame of its own).
# Usage: sync_heard.sh DRIVER ZOTINTRO SYNC_WATCH DATA_DIR ZOTCAPTURE
set -euo pipefail
# A real-time measurement on a shared machine: a run that misses is made once more, each run's
# figures shown; a fault of the sync itself misses both.
if [ -z "${SYNC_ATTEMPT:-}" ]; then
  SYNC_ATTEMPT=1 bash "$0" "$@" && exit 0
  echo "the first run missed; once more"
  exec env SYNC_ATTEMPT=2 bash "$0" "$@"
fi
driver=$1 program=$(realpath "$2") watch=$(realpath "$3") data=$(realpath "$4") capture=$(realpath "$5")
tolerance=${TOLERANCE_MS:-10}
flight_tolerance=${FLIGHT_TOLERANCE_MS:-20}
title="Zot!Studios Invitation to the ZOT!Party 00"
# The cues where a picture is dropped in (order 1 row 32, order 2 rows 0 and 32) and the cut
# to the flight (order 3), heard about 21 s into the song; then four seconds of the flight 12 s
# after it began, so that dropouts on the way count.
cues=(1:32 2:0 2:32 3:0)
flight=(4:32 5:0)
seconds=40
source "$(dirname "$0")/../support/e2e.sh"
watcher=""
cleanup_more() { [ -z "$watcher" ] || kill "$watcher" 2>/dev/null || true; }

fail() {
  echo "FAIL: $*" >&2
  for f in stderr sync.txt pulse.log; do [ -s "$work/$f" ] && sed "s/^/  $f: /" "$work/$f" | tail -20 >&2; done
  exit 1
}

# A PulseAudio of our own: nothing of the user's session is heard or touched.
start_pulse() {
  export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home"
  export PULSE_RUNTIME_PATH="$XDG_RUNTIME_DIR/pulse" PULSE_STATE_PATH="$work/home/state"
  unset PULSE_SERVER PULSE_SINK
  mkdir -p -m 700 "$XDG_RUNTIME_DIR" "$HOME"
  cat >"$work/default.pa" <<'EOF'
load-module module-native-protocol-unix
load-module module-null-sink sink_name=zot
set-default-sink zot
EOF
  # ALSA's default device through PulseAudio's plugin, whatever the system's configuration.
  printf 'pcm.!default { type pulse }\nctl.!default { type pulse }\n' >"$HOME/.asoundrc"
  pulseaudio -n -F "$work/default.pa" --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    --log-target=file:"$work/pulse.log" >/dev/null 2>&1 &
  pulse=$!
  for _ in $(seq 100); do [ -S "$PULSE_RUNTIME_PATH/native" ] && break; sleep 0.1; done
  [ -S "$PULSE_RUNTIME_PATH/native" ] || fail "PulseAudio did not start"
}

# The flight as the capture shows it, frame-exact at 60 frames a second.
"$capture" --data "$data" --out "$work/flight/" --from "${flight[0]}" --to "${flight[1]}" >/dev/null 2>&1 ||
  fail "no capture of the flight"
start_pulse
start_xvfb 1024x768
"$watch" "$work/window" zot.monitor "$data/zotintro.xm" "$seconds" --flight "$work/flight" "${flight[0]}" \
  "${cues[@]}" >"$work/sync.txt" 2>&1 &
watcher=$!
sleep 0.5
(cd "$data" && exec env SDL_AUDIODRIVER="$driver" "$program" 1) >"$work/stdout" 2>"$work/stderr" &
app=$!
id=""
for _ in $(seq 1500); do  # a busy machine may take seconds to load the room
  id=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -1 || true)
  [ -n "$id" ] && break
  sleep 0.01
done
[ -n "$id" ] || fail "no window titled '$title'"
printf '0x%x\n' "$id" >"$work/window"
watched=0
wait "$watcher" || watched=$?
watcher=""
kill -0 "$app" 2>/dev/null || fail "the show ended early"
! grep -q '^music: ' "$work/stderr" || fail "the song did not play through $driver"
sed "s/^/$driver: /" "$work/sync.txt"
[ "$watched" = 0 ] || fail "not every cue was found"
awk -v t="$tolerance" -v f="$flight_tolerance" '$1 == "cue" && $3 == "offset" {
    n++; v = $4 + 0; if (v < -t || v > t) { bad++; printf "cue %s off by %.1f ms\n", $2, v }
  } $1 == "flight" && $2 == "offset" {
    m++; v = $3 + 0; if (v < -f || v > f) { bad++; printf "flight off by %.1f ms\n", v }
  } END { exit (n > 0 && m > 0 && bad == 0) ? 0 : 1 }' "$work/sync.txt" ||
  fail "$driver: a cue outside +-$tolerance ms, or the flight outside +-$flight_tolerance ms"
echo "PASS: sync heard through $driver"
