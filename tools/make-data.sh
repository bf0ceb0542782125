#!/usr/bin/env bash
# Rewrites every file of data/ (or of the folder given) with our own generators.
set -euo pipefail
cd "$(dirname "$0")/.."
OUT="${1:-data}"
BUILD="${ZOT_BUILD_DIR:-build/tools}"
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DZOT_TESTS=OFF -DZOT_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target zotgen-song zotgen-scene zotgen-pictures
mkdir -p "$OUT"
"$BUILD/zotgen-song" "$OUT"
"$BUILD/zotgen-scene" "$OUT"
"$BUILD/zotgen-pictures" "$OUT"
