#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer + UndefinedBehaviorSanitizer)
# in their own folder, apart from the CMake build, and runs each for $1 seconds (60 by default).
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH="${1:-60}"
OUT="${ZOT_FUZZ_DIR:-build/fuzz}"
CXX="${ZOT_FUZZ_CXX:-clang++}"
mkdir -p "$OUT"

FLAGS=(-std=c++20 -O1 -g -I. -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -fno-omit-frame-pointer)

# The scene loader: every ase/ source but the adapter onto the real store, and the generator.
LOADER_SOURCES=()
for f in ase/*.cpp; do
  [ "$f" = "ase/store_builder.cpp" ] || LOADER_SOURCES+=("$f")
done
echo "== building scene_loader_fuzzer"
"$CXX" "${FLAGS[@]}" tests/fuzz/scene_loader_fuzzer.cpp "${LOADER_SOURCES[@]}" platform/random.cpp \
  -o "$OUT/scene_loader_fuzzer"

# Seeds: the show's scene when it is there, the test fixtures and the kept corpus. New
# finds go to a working corpus under $OUT, never into the repository.
SEEDS="$OUT/seeds"
CORPUS="$OUT/corpus"
rm -rf "$SEEDS"
mkdir -p "$SEEDS" "$CORPUS"
cp tests/ase/fixtures/*.ase tests/fuzz/corpus/* "$SEEDS"/
if [ -f data/spiral.ase ]; then cp data/spiral.ase "$SEEDS"/; fi

echo "== scene_loader_fuzzer for ${SECONDS_EACH} s"
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" \
"$OUT/scene_loader_fuzzer" "$CORPUS" "$SEEDS" \
  -dict=tests/fuzz/ase.dict -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -max_total_time="$SECONDS_EACH" -print_final_stats=1 -artifact_prefix="$OUT/"
