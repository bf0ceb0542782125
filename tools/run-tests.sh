#!/usr/bin/env bash
# Installs what the tests need, then runs them all: a release build with every test,
# the same tests under AddressSanitizer + UndefinedBehaviorSanitizer, and the fuzzers.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS="$(nproc)"

bash tools/install-deps.sh

echo "== release build and tests"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DZOT_WERROR=ON
cmake --build build/release -j"$JOBS"
ctest --test-dir build/release --output-on-failure -j"$JOBS" --timeout 900

echo "== sanitizer build and tests"
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DZOT_SANITIZE=ON -DZOT_BENCH=OFF -DZOT_WERROR=ON
cmake --build build/asan -j"$JOBS"
# The real-time end-to-end runs and the whole-show capture are exercised by the release build.
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir build/asan --output-on-failure -j"$JOBS" --timeout 900 -LE "realtime|long"

if [ -f tools/run-fuzz.sh ]; then
  echo "== fuzzers, ${ZOT_FUZZ_SECONDS:-60} s each"
  bash tools/run-fuzz.sh "${ZOT_FUZZ_SECONDS:-60}"
fi
echo "== the show in a browser" && bash tools/test-web.sh
echo "== the show for Windows" && bash tools/test-windows.sh
# After the two above: the release's zips are the bytes they passed, so they are not played again.
echo "== the release" && bash tools/test-release.sh
echo "== all tests passed"
