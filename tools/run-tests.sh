#!/usr/bin/env bash
# Installs what the tests need, then runs them all: a release build with every test,
# the same tests under AddressSanitizer + UndefinedBehaviorSanitizer, the fuzzers, the show in a
# browser, for Windows under Wine, and the release. Each build is a CMake preset
# (CMakePresets.json); the time of each section is listed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$(nproc)}"
source tools/build-tree.sh

TIMES=()
# section NAME COMMAND...: runs COMMAND under a heading and keeps its time for the table.
section() {
  local name="$1" start=$SECONDS
  shift
  echo "== $name"
  "$@"
  TIMES+=("$(printf '%-34s %4d s' "$name" $((SECONDS - start)))")
}

# steps PRESET BUILD_DIR: configure, build and test through the preset (a tree another
# generator made is started afresh).
steps() {
  fresh_unless_ninja "build/$2"
  cmake --preset "$1"
  cmake --build --preset "$1"
  ctest --preset "$1"
}

# The two whole shows in real time wait two minutes on a few percent of a core: they run while
# the sanitizer build compiles (at a lower priority, so the show keeps its pace).
whole_show_started() {
  ctest --preset linux-release-whole-show >build/whole-show.log 2>&1 &
  whole_show=$!
}
whole_show_passed() {
  local status=0
  wait "$whole_show" || status=$?
  cat build/whole-show.log
  return "$status"
}

section "packages" bash tools/install-deps.sh
section "release build and tests" steps linux-release release
whole_show_started
# The real-time end-to-end runs and the whole-show capture are exercised by the release build.
section "sanitizer build and tests" nice -n 10 bash -c 'source tools/build-tree.sh && fresh_unless_ninja build/asan &&
  cmake --preset linux-asan && cmake --build --preset linux-asan && ctest --preset linux-asan'
section "the whole show in real time" whole_show_passed
section "fuzzers, ${ZOT_FUZZ_SECONDS:-60} s each" bash tools/run-fuzz.sh "${ZOT_FUZZ_SECONDS:-60}"
section "the show in a browser" bash tools/test-web.sh
section "the show for Windows" bash tools/test-windows.sh
# After the two above: the release's zips are the bytes they passed, so they are not played again.
section "the release" bash tools/test-release.sh
echo "== all tests passed"
printf '%s\n' "${TIMES[@]}" "$(printf '%-34s %4d s' total "$SECONDS")"
