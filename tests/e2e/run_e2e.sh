#!/usr/bin/env bash
# One end-to-end scenario of zotintro: starts Xvfb and openbox, runs the program from a
# data folder with SDL's dummy audio, drives it with xdotool and wmctrl, checks the result.
# Usage: run_e2e.sh SCENARIO ZOTINTRO PRESENT_PROBE DATA_DIR
set -euo pipefail
scenario=$1 program=$2 probe=$3 data=$4
title="Zot!Studios Invitation to the ZOT!Party 00"
source "$(dirname "$0")/../support/e2e.sh"

# start_display WIDTH HEIGHT: Xvfb with openbox managing it. An openbox that dies while
# another session starts beside it is started again (seen under parallel ctest runs).
start_display() {
  start_xvfb "$1x$2"
  local attempt
  for attempt in 1 2 3; do
    openbox >>"$work/openbox.log" 2>&1 &
    wm=$!
    for _ in $(seq 100); do
      wmctrl -m >/dev/null 2>&1 && return 0
      kill -0 "$wm" 2>/dev/null || break
      sleep 0.1
    done
    kill "$wm" 2>/dev/null || true
    wait "$wm" 2>/dev/null || true
    echo "openbox attempt $attempt did not start" >>"$work/openbox.log"
  done
  sed 's/^/  openbox: /' "$work/openbox.log" >&2
  sed 's/^/  xvfb: /' "$work/xvfb.log" >&2
  fail "openbox did not start"
}

# start_program FOLDER ARGS...: runs zotintro from FOLDER with the present probe and its
# progress lines on standard error, on SDL's dummy audio unless SDL_AUDIODRIVER names another driver.
start_program() {
  local folder=$1
  shift
  export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
  unset SDL_VIDEODRIVER
  launched=$(now_ns)
  (cd "$folder" && exec env LD_PRELOAD="$probe" ZOT_PRESENT_LOG="$work/presents" ZOT_PROGRESS=1 "$program" "$@") \
    >"$work/stdout" 2>"$work/stderr" &
  app=$!
}

# start_pulse: a PulseAudio of our own on a null sink, in a private runtime folder (started
# again on the same socket after it was killed); its pid in pulse, PULSE_SERVER set to it.
start_pulse() {
  mkdir -p "$work/pulse-run" "$work/pulse-home"
  rm -f "$work/pulse.sock"
  XDG_RUNTIME_DIR="$work/pulse-run" HOME="$work/pulse-home" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --use-pid-file=no -L module-null-sink \
    -L "module-native-protocol-unix socket=$work/pulse.sock auth-anonymous=1" >>"$work/pulse.log" 2>&1 &
  pulse=$!
  for _ in $(seq 100); do [ -S "$work/pulse.sock" ] && break; sleep 0.1; done
  [ -S "$work/pulse.sock" ] || fail "PulseAudio did not start"
  export PULSE_SERVER="unix:$work/pulse.sock"
}

# children_of PID: the processes PID started that still run.
children_of() { { pgrep -P "$1" 2>/dev/null || true; } | tr '\n' ' '; }

progress_lines() { sed -n 's/^zotintro: progress //p' "$work/stderr"; }

# expect_song_end: the last progress line stands in the song's last order before 17, where the
# show ends: it ended with its song, not before.
expect_song_end() {
  local last
  last=$(progress order | tail -n 1)
  [ "${last:-0}" -ge 16 ] || fail "the song was last heard in order ${last:-none}, not at its end"
}

presents() { [ -f "$work/presents" ] && wc -l <"$work/presents" || echo 0; }

report_timing() {
  local first count first_ns last_ns
  first_ns=$(head -1 "$work/presents")
  echo "first frame after $(( (first_ns - launched) / 1000000 )) ms"
  # Frame rate over the frames after the first half second.
  awk -v start="$first_ns" '$1 > start + 500000000 { if (!t0) t0 = $1; t1 = $1; n++ }
    END { if (n > 1) printf "frame rate %.1f frames/s over %d frames\n", (n - 1) / ((t1 - t0) / 1e9), n }' \
    "$work/presents"
}

# Paced at 60 frames a second with no vertical sync: never faster than 90; the lower bound
# leaves room for a machine busy with other tests.
expect_frame_rate() {
  local fps
  fps=$(report_timing | awk '/frame rate/ { print int($3) }')
  [ -n "$fps" ] && [ "$fps" -ge 30 ] && [ "$fps" -le 90 ] || fail "frame rate ${fps:-unknown} outside 30-90"
}

case "$scenario" in
  window_escape)
    start_display 1024 768
    start_program "$data" 1
    id=$(find_window "$title")
    xprop -id "$id" WM_CLASS | grep -q '"Zot!Invitation"' || fail "window class: $(xprop -id "$id" WM_CLASS)"
    geometry=$(xwininfo -id "$id" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
    [ "$geometry" = "320x240" ] || fail "client area $geometry"
    sleep 1.5
    import -window "$id" "$work/shot.png"
    expect_opening "$work/shot.png"
    report_timing
    expect_frame_rate
    send_escape "$id"
    wait_exit 1
    [ "$status" = 0 ] || fail "exit status $status after Escape"
    ;;
  close_box)
    start_display 1024 768
    start_program "$data" 1
    id=$(find_window "$title")
    sleep 0.5
    wmctrl -i -c "$id"
    wait_exit 1
    [ "$status" = 0 ] || fail "exit status $status after the close box"
    ;;
  minimise)
    start_display 1024 768
    start_program "$data" 1
    id=$(find_window "$title")
    sleep 1
    [ "$(presents)" -gt 10 ] || fail "no frames before minimising"
    xdotool windowminimize --sync "$id"
    sleep 0.3
    before=$(presents)
    sleep 1
    after=$(presents)
    [ "$after" -le $((before + 1)) ] || fail "frames ran while minimised ($before -> $after)"
    wmctrl -i -a "$id"
    sleep 1
    restored=$(presents)
    [ "$restored" -gt $((after + 10)) ] || fail "frames did not resume ($after -> $restored)"
    send_escape "$id"
    wait_exit 1
    [ "$status" = 0 ] || fail "exit status $status"
    ;;
  full_screen)
    start_display 1280 720
    start_program "$data"
    id=$(find_window "$title")
    sleep 1.5
    geometry=$(xwininfo -id "$id" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')
    [ "$geometry" = "1280x720" ] || fail "full screen window is $geometry"
    import -window root "$work/root.png"
    expect_full_screen "$work/root.png"
    report_timing
    send_escape "$id"
    wait_exit 1
    [ "$status" = 0 ] || fail "exit status $status"
    ;;
  whole_show)
    # The whole show in real time: it ends by itself after the song's last order, status 0.
    start_display 1024 768
    start_program "$data" 1
    id=$(find_window "$title")
    peak=0
    deadline=$(( $(now_ns) + 170 * 1000000000 ))
    while kill -0 "$app" 2>/dev/null; do
      [ "$(now_ns)" -lt "$deadline" ] || fail "still running after 170 s"
      hwm=$(awk '/VmHWM/ { print $2 }' "/proc/$app/status" 2>/dev/null || echo 0)
      [ "${hwm:-0}" -gt "$peak" ] && peak=$hwm
      sleep 0.5
    done
    status=0
    wait "$app" || status=$?
    app=""
    ended=$(now_ns)
    [ "$status" = 0 ] || fail "exit status $status at the song's end"
    seconds=$(( (ended - launched) / 1000000000 ))
    [ "$seconds" -ge 108 ] && [ "$seconds" -le 140 ] || fail "the show lasted $seconds s"
    report_timing
    echo "show lasted $seconds s, $(presents) frames, peak memory $(( peak / 1024 )) MB"
    expect_song_end
    [ "$peak" -lt 65536 ] || fail "peak memory $peak kB"
    ;;
  missing_song)
    start_display 1024 768
    mkdir "$work/nosong"
    for f in "$data"/*; do [ "$(basename "$f")" = zotintro.xm ] || ln -s "$f" "$work/nosong/"; done
    start_program "$work/nosong" 1
    for _ in $(seq 100); do grep -q 'zotintro.xm' "$work/stderr" && break; sleep 0.1; done
    grep -q 'zotintro.xm' "$work/stderr" || fail "no word of the song on standard error"
    box=$(find_window zotintro)
    wmctrl -i -c "$box"
    wait_exit 5
    [ "$status" != 0 ] || fail "exit status 0 without a song"
    ;;
  signal_show)
    # Interrupted while the show runs: it ends at once with the signal's status.
    start_display 1024 768
    start_program "$data" 1
    find_window "$title" >/dev/null
    sleep 1
    kill -INT "$app"
    wait_exit 3
    [ "$status" = 130 ] || fail "exit status $status after SIGINT"
    ;;
  signal_box)
    # Asked to stop while the "fx" box waits for an answer: the program and its box go.
    start_display 1024 768
    mkdir "$work/nopicture"
    for f in "$data"/*; do [ "$(basename "$f")" = txt.bmp ] || ln -s "$f" "$work/nopicture/"; done
    start_program "$work/nopicture" 1
    find_window fx >/dev/null
    grep -q '^picture "txt.bmp": No such file or directory$' "$work/stderr" || fail "no word of the picture"
    kill -TERM "$app"
    wait_exit 3
    [ "$status" = 143 ] || fail "exit status $status after SIGTERM"
    for _ in $(seq 40); do wmctrl -l | grep -q ' fx$' || break; sleep 0.05; done
    ! wmctrl -l | grep -q ' fx$' || fail "the box outlived the program"
    ;;
  top_folder)
    # Started where the show's files are not: one box, the picture's own status, no song box.
    start_display 1024 768
    start_program "$data/.." 1
    box=$(find_window fx)
    sleep 0.5
    wmctrl -i -c "$box"
    wait_exit 5
    [ "$status" = 4 ] || fail "exit status $status without the pictures"
    grep -q '^picture "wubo-kezlogo.bmp": No such file or directory$' "$work/stderr" || fail "no word of the picture"
    ! grep -q 'zotintro.xm' "$work/stderr" || fail "a second failure followed"
    ;;
  display_lost)
    # The X server killed mid-show: our one line and the "no display" status, not Xlib's
    # message and a set-up failure's status; nothing left running.
    start_display 1024 768
    start_program "$data" 1
    find_window "$title" >/dev/null
    sleep 1
    before=$(presents)
    kill -9 "$xvfb"
    wait "$xvfb" 2>/dev/null || true
    xvfb=""
    children=$(children_of "$app")
    wait_exit 5
    [ "$status" = 2 ] || fail "exit status $status after the display went away"
    [ "$before" -gt 10 ] || fail "no frames before the display went away"
    grep -qx 'zotintro: the display went away; the show ends' "$work/stderr" || fail "no line of ours"
    ! grep -qi 'X connection\|XIO\|X server' "$work/stderr" || fail "Xlib spoke"
    [ -z "$children" ] || fail "processes left behind: $children"
    ;;
  sound_lost)
    # The sound server killed mid-show: one line, the show goes on in time to the next
    # Escape; the server coming back brings no second line and no trouble.
    start_pulse
    start_display 1024 768
    SDL_AUDIODRIVER=pulseaudio start_program "$data" 1
    id=$(find_window "$title")
    sleep 2
    grep -q '^music: ' "$work/stderr" && fail "the show did not play through PulseAudio"
    kill -9 "$pulse"
    wait "$pulse" 2>/dev/null || true
    for _ in $(seq 50); do grep -q '^music: ' "$work/stderr" && break; sleep 0.1; done
    grep -qx 'music: the sound device went away, the song plays on silently' "$work/stderr" ||
      fail "no line about the lost sound"
    lost=$(presents)
    start_pulse
    sleep 3
    kill -0 "$app" 2>/dev/null || fail "the show ended without its sound"
    [ "$(presents)" -gt $((lost + 60)) ] || fail "frames stopped after the sound went ($lost -> $(presents))"
    [ -z "$(children_of "$app")" ] || fail "processes started: $(children_of "$app")"
    send_escape "$id"
    wait_exit 2
    [ "$status" = 0 ] || fail "exit status $status after Escape"
    [ "$(grep -c '^music: ' "$work/stderr")" = 1 ] || fail "more than one line about the sound"
    ;;
  sound_lost_whole_show)
    # The sound server killed 3 s in: the song goes on silently, in time, to its end.
    start_pulse
    start_display 1024 768
    SDL_AUDIODRIVER=pulseaudio start_program "$data" 1
    find_window "$title" >/dev/null
    sleep 3
    kill -9 "$pulse"
    wait "$pulse" 2>/dev/null || true
    wait_exit 170
    [ "$status" = 0 ] || fail "exit status $status at the song's end"
    first_ns=$(head -1 "$work/presents")
    seconds=$(( ($(now_ns) - first_ns) / 100000000 ))
    echo "show lasted $((seconds / 10)).$((seconds % 10)) s from its first frame"
    grep -qx 'music: the sound device went away, the song plays on silently' "$work/stderr" ||
      fail "no line about the lost sound"
    # The song reaches order 17 at 111.4 s (113 s seen here, the sound's start included); a
    # device path left to fake its time after the loss ran 120 s.
    [ "$seconds" -ge 1080 ] && [ "$seconds" -le 1160 ] || fail "the show lasted $((seconds / 10)) s, not its song's"
    expect_song_end
    ;;
  no_sound_card)
    # libasound's own complaints are kept out: our one line says it all.
    status=0
    (cd "$data" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=alsa "$program" 1) \
      >"$work/stdout" 2>"$work/stderr" || status=$?
    ! grep -q '^ALSA lib' "$work/stderr" || fail "libasound spoke"
    [ "$(grep -c '^music: ' "$work/stderr")" -le 1 ] || fail "more than one line about the sound"
    ;;
  malformed_scene)
    # A malformed number or an unterminated string in the scene file ends the show while it
    # is set up, with status 1 and the loader's line on standard output; no display needed.
    mkdir "$work/scene"
    for f in "$data"/*; do [ "$(basename "$f")" = spiral.ase ] || ln -s "$f" "$work/scene/"; done
    while IFS='|' read -r text said; do
      printf '*SCENE {\n\t*SCENE_FIRSTFRAME 0\n%b}\n' "$text" >"$work/scene/spiral.ase"
      status=0
      (cd "$work/scene" && exec env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout 30 "$program" 1) \
        >"$work/stdout" 2>"$work/stderr" || status=$?
      [ "$status" = 1 ] || fail "exit status $status for a scene with $text"
      grep -qxF "$said" "$work/stdout" || fail "no line \"$said\" on standard output: $(cat "$work/stdout")"
    done <<'CASES'
\t*SCENE_LASTFRAME -x\n| Line 3: can't parse int value '-x'
\t*SCENE_AMBIENT_STATIC 0.1 -.\n| Line 3: can't parse float value '-.'
*MATERIAL_NAME "never closed\n|Unterminated string constant at line 3
CASES
    ;;
  no_display)
    launched=$(now_ns)
    status=0
    (cd "$data" && exec env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy "$program" 1) \
      >"$work/stdout" 2>"$work/stderr" || status=$?
    [ "$status" != 0 ] || fail "ran without a display"
    grep -q 'no display' "$work/stderr" || fail "no reason given"
    ;;
  *)
    fail "unknown scenario $scenario"
    ;;
esac
echo "PASS: $scenario"
