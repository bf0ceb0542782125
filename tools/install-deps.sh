#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12 (as root, or through sudo):
# the profiles of tools/packages.sh named as arguments, "test" (every program and the Linux
# tests) by default; --run-only is the "run" profile, just enough to build and run the show.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
if [ "${1:-}" = "--run-only" ]; then
  need_profiles run
elif [ $# -gt 0 ]; then
  need_profiles "$@"
else
  need_profiles test
fi
