#!/usr/bin/env bash
# Makes (once) a minimal Debian 12 root for trying the Linux build where nothing of ours is
# installed: debootstrap's minbase plus the X11 client and ALSA runtime libraries only, no
# SDL2, no libopenmpt. Kept under ${ZOT_CACHE:-~/.cache/zotintro}/linux, keyed by the suite and
# the package list; prints its path. The archive is the one this machine's apt uses.
set -euo pipefail
cd "$(dirname "$0")/.."
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
CACHE="${ZOT_CACHE:-$HOME/.cache/zotintro}"
SUITE=bookworm
# What SDL's X11 video and ALSA sound load at run time, as a desktop has them.
RUNTIME=(libx11-6 libxext6 libxcursor1 libxi6 libxfixes3 libxrandr2 libxss1 libasound2)

source tools/packages.sh
need_profiles release

# The archive that serves the suite to this machine, as apt lists it.
archive() {
  apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(TARGET_OF)' |
    awk -v suite="$SUITE" '$2 == suite && $3 == "deb" { print $1; exit }'
}

ROOT="$CACHE/linux/root-$SUITE-$(echo "${RUNTIME[*]}" | sha256sum | cut -c1-12)"
if [ ! -f "$ROOT/.made" ]; then
  mirror="$(archive)"
  [ -n "$mirror" ] || { echo "debian-root: apt lists no archive for $SUITE" >&2; exit 1; }
  started=$SECONDS
  $SUDO rm -rf "$ROOT" "$ROOT.tmp"
  mkdir -p "$(dirname "$ROOT")"
  include="$(IFS=,; echo "${RUNTIME[*]}")"
  $SUDO debootstrap --variant=minbase --include="$include" "$SUITE" "$ROOT.tmp" "$mirror" >&2
  # Package downloads are not needed once installed.
  $SUDO rm -rf "$ROOT.tmp/var/cache/apt/archives/"*.deb
  $SUDO mv "$ROOT.tmp" "$ROOT"
  $SUDO touch "$ROOT/.made"
  echo "debian-root: made in $((SECONDS - started)) s" >&2
fi
echo "$ROOT"
