#!/usr/bin/env bash
# Rewrites the whole show's reference frames in tests/capture/reference from a release build.
# Look at every changed picture before committing it.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD="${ZOT_BUILD_DIR:-build/release}"
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target capture_tests
ZOT_UPDATE_REFERENCES=1 "$BUILD/tests/capture/capture_tests" --gtest_filter='FullShow*'
git status --short tests/capture/reference
