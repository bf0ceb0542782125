# Sourced by the end-to-end scripts. Expects $work (a scratch folder), $app (the program's
# pid) and a fail function from the script.

now_ns() { date +%s%N; }

# start_xvfb WIDTHxHEIGHT: an Xvfb on a free display, its pid in xvfb, DISPLAY set to it.
start_xvfb() {
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(cat "$work/display")"
}

# wait_exit SECONDS: sets status to the program's exit status; fails when it still runs then.
wait_exit() {
  local deadline=$(( $(now_ns) + $1 * 1000000000 ))
  while kill -0 "$app" 2>/dev/null; do
    [ "$(now_ns)" -lt "$deadline" ] || fail "still running after $1 s"
    sleep 0.02
  done
  status=0
  wait "$app" || status=$?
  app=""
}

# find_unmanaged_window TITLE: the id of the visible window with exactly that title, with no
# window manager running (30 s at most).
find_unmanaged_window() {
  local id=""
  for _ in $(seq 600); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && break
    sleep 0.05
  done
  [ -n "$id" ] || fail "no window titled '$1'"
  echo "$id"
}

# Escape reaches the window once it has the focus: with no window manager, a click gives it.
# The program may close the window on the key's press, before xdotool sends its release:
# the caller judges by the exit status.
click_and_escape() {
  xdotool mousemove --window "$1" 100 100 click 1 2>/dev/null
  sleep 0.2
  xdotool key --window "$1" Escape 2>/dev/null || true
}

# The opening of the show: sparks trailing the traced mask on black. Some pixels glow, and
# all but a small part of the 320 x 240 frame stays black.
expect_opening() {
  local shot=$1 lit
  lit=$(convert "$shot" -colorspace gray -threshold 25% -format '%[fx:int(mean*w*h+0.5)]' info:)
  [ "$lit" -gt 4 ] && [ "$lit" -lt 15000 ] || fail "the screen does not show the opening ($lit lit pixels)"
}
