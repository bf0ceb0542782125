#!/bin/sh
# Runs zotscene on one file; checks its exit status and that its output (standard output
# and error together) holds a given text.
# Usage: zotscene_status.sh ZOTSCENE FILE STATUS TEXT
out=$("$1" "$2" 2>&1)
status=$?
[ "$status" -eq "$3" ] || { echo "FAIL: exit status $status, not $3"; echo "$out" | tail -5; exit 1; }
case "$out" in
  *"$4"*) ;;
  *) echo "FAIL: no \"$4\" in the output"; echo "$out" | tail -5; exit 1 ;;
esac
