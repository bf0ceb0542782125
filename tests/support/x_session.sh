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
