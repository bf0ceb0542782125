# The end-to-end harness, sourced by tests/e2e/run_e2e.sh (the native program), tools/test-windows.sh
# (under Wine) and tools/test-release.sh (in a minimal root). It makes $work (a scratch folder,
# removed on exit) and keeps the pids it must end in app (the program), wm, xvfb and pulse.
# A script may define cleanup_more, called before the processes are ended.

work=$(mktemp -d)
app="" wm="" xvfb="" pulse=""

cleanup() {
  local pid
  if declare -F cleanup_more >/dev/null; then cleanup_more; fi
  for pid in $app $wm $xvfb $pulse; do kill "$pid" 2>/dev/null || true; done
  sleep 0.2
  for pid in $app $wm $xvfb $pulse; do kill -9 "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# fail MESSAGE: ends the test, with what the program said on standard error (its progress
# lines and Wine's debug channel left out).
fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/stderr" ] && grep -v ':debugstr:\|^zotintro: progress ' "$work/stderr" | sed 's/^/  program: /' >&2
  exit 1
}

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

# find_window TITLE: the id of the window with exactly that title: through the window manager's
# client list when one runs (10 s at most), else the visible X window (30 s at most).
find_window() {
  local id="" tries=600
  [ -n "$wm" ] && tries=200
  for _ in $(seq "$tries"); do
    if [ -n "$wm" ]; then
      # Until the manager has published its client list wmctrl fails; that is a miss, not an end.
      id=$(wmctrl -l 2>/dev/null |
        awk -v t="$1" '{ id = $1; $1 = $2 = $3 = ""; sub(/^ +/, ""); if ($0 == t) { print id; exit } }' || true)
    else
      id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)
    fi
    [ -n "$id" ] && break
    sleep 0.05
  done
  [ -n "$id" ] || fail "no window titled '$1'"
  echo "$id"
}

# send_escape ID: Escape to the window once it has the focus: the window manager gives it, or
# with none a click does. The program may close the window on the key's press, before xdotool
# sends its release: the caller judges by the exit status.
send_escape() {
  if [ -n "$wm" ]; then
    xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true
    xdotool key --clearmodifiers Escape
  else
    xdotool mousemove --window "$1" 100 100 click 1 2>/dev/null
    sleep 0.2
    xdotool key --window "$1" Escape 2>/dev/null || true
  fi
}

# The opening of the show: sparks trailing the traced mask on black. Some pixels glow, and
# all but a small part of the 320 x 240 frame stays black.
expect_opening() {
  local shot=$1 lit
  lit=$(convert "$shot" -colorspace gray -threshold 25% -format '%[fx:int(mean*w*h+0.5)]' info:)
  [ "$lit" -gt 4 ] && [ "$lit" -lt 15000 ] || fail "the screen does not show the opening ($lit lit pixels)"
}

# expect_full_screen ROOT_SHOT: a 1280 x 720 screen holding the 4:3 frame, 960 x 720 (3x, crisp),
# between black bars of 160 pixels, with the opening in it.
expect_full_screen() {
  local shot=$1 bar peak
  convert "$shot" -crop 960x720+160+0 +repage -filter point -resize 320x240! "$work/frame.png"
  expect_opening "$work/frame.png"
  for bar in 160x720+0+0 160x720+1120+0; do
    peak=$(convert "$shot" -crop "$bar" +repage -format '%[fx:int(255*maxima)]' info:)
    [ "$peak" = 0 ] || fail "bar $bar is not black ($peak)"
  done
}

# The program's progress lines ("zotintro: progress key=value ..."), one a second, as the
# script's progress_lines prints them (standard error with ZOT_PROGRESS set, or Wine's debug
# channel). progress KEY...: for each line holding every KEY, their values in that order.
progress() {
  progress_lines | awk -v keys="$*" '
    BEGIN { n = split(keys, k, " ") }
    { delete v
      for (i = 1; i <= NF; i++) { p = index($i, "="); if (p) v[substr($i, 1, p - 1)] = substr($i, p + 1) }
      row = ""
      for (j = 1; j <= n; j++) { if (!(k[j] in v)) next; row = row (j > 1 ? " " : "") v[k[j]] }
      print row }'
}
