#!/usr/bin/env bash
# Builds the show for the browser (tools/build-web.sh), runs the unit tests that need no files
# or devices under node, then plays the whole show in headless Chromium (tests/web).
# Prints the page's weight, gzipped, as a browser would fetch it.
# --zip PATH plays the page unpacked from that zip (the release's) instead, without building;
# either way the digest of the page's zip that passed is left in build/checked/, so the
# release test need not play it again.
set -euo pipefail
cd "$(dirname "$0")/.."
CACHE="${ZOT_CACHE:-$HOME/.cache/zotintro}"
# puppeteer-core drives the system's Chromium and downloads no browser of its own; its 23
# releases run on the machine's node 20 (the newest want a newer node).
PUPPETEER_VERSION=23.11.1
NODE_DIR="$CACHE/node"

source tools/packages.sh
need_profiles web
need_node_and_npm

PAGE=build/web
ZIP=build/zotintro-web.zip
if [ "${1:-}" = "--zip" ]; then
  ZIP="$(realpath "$2")"
  PAGE="$(mktemp -d)"
  trap 'rm -rf "$PAGE"' EXIT
  (cd "$PAGE" && unzip -q "$ZIP")
else
  start=$SECONDS
  bash tools/build-web.sh
  echo "== browser build took $((SECONDS - start)) s" >&2
fi

if [ ! -f "$NODE_DIR/node_modules/puppeteer-core/package.json" ] ||
   ! grep -q "\"version\": \"$PUPPETEER_VERSION\"" "$NODE_DIR/node_modules/puppeteer-core/package.json"; then
  mkdir -p "$NODE_DIR"
  (cd "$NODE_DIR" && PUPPETEER_SKIP_DOWNLOAD=1 npm install --no-save --no-audit --no-fund \
    "puppeteer-core@$PUPPETEER_VERSION" >&2)
fi

export NODE_PATH=/usr/share/nodejs
if [ "${1:-}" != "--zip" ]; then
  echo "== unit tests under node"
  for t in build/web-cmake/tests-web/*_tests.js; do
    [ -e "$t" ] || continue
    node "$t"
  done
fi

total=0
for f in "$PAGE"/index.html "$PAGE"/zotintro.js "$PAGE"/zotintro.wasm "$PAGE"/zotintro.data; do
  total=$((total + $(gzip -9 -c "$f" | wc -c)))
done
echo "== page weight gzipped: $((total / 1024)) KiB"

echo "== the whole show in headless Chromium"
# A real-time run on a shared machine: a page that misses is played once more; a fault of the
# page misses both.
NODE_PATH="$NODE_DIR/node_modules" node tests/web/show_test.cjs "$PAGE" tests/capture/reference data || {
  echo "== the page missed; once more"
  NODE_PATH="$NODE_DIR/node_modules" node tests/web/show_test.cjs "$PAGE" tests/capture/reference data
}
mkdir -p build/checked
sha256sum <"$ZIP" | cut -c1-64 >build/checked/zotintro-web.zip
