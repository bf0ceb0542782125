#!/usr/bin/env bash
# Unpacks Debian's sources of SDL2 and libopenmpt, the same versions as the native build's
# -dev packages, for the browser and Windows builds. Prints "NAME=DIR" for each library.
# Sources are kept under ${ZOT_CACHE:-~/.cache/zotintro}/src, so a second call only prints.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
CACHE="${ZOT_CACHE:-$HOME/.cache/zotintro}"
LIST=/etc/apt/sources.list.d/zotintro-src.sources

# The version apt would install for the native build, so both builds play the same song.
version_of() { apt-cache policy "$1" | awk '/Candidate:/ { print $2 }'; }

# A deb-src twin of every deb entry of the main archive (a URI ending in /debian) in the
# system's deb822 lists: same archive, suites and keys, whichever mirror the machine uses.
add_source_entries() {
  [ -f "$LIST" ] && return 0
  local tmp
  tmp="$(mktemp)"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*deb/ && /URIs:[^\n]*\/debian\/?(\n| |$)/ {
           sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f" >> "$tmp"
  done
  # Older machines list the archive in sources.list instead.
  if [ ! -s "$tmp" ] && [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*\/debian\/\{0,1\} .*\)$/Types: deb-src\nURIs: \1/p' /etc/apt/sources.list \
      | awk '{ if ($1 == "URIs:") { print "Types: deb-src"; print "URIs: " $2; print "Suites: " $3;
               c = ""; for (i = 4; i <= NF; i++) c = c " " $i; print "Components:" c; print "" } }' >> "$tmp"
  fi
  if [ ! -s "$tmp" ]; then
    echo "library-sources: no Debian archive entry found in /etc/apt" >&2
    exit 1
  fi
  $SUDO install -m 644 "$tmp" "$LIST"
  rm -f "$tmp"
  $SUDO apt-get update >&2
}

# Unpacks one source package into $CACHE/src/NAME-VERSION unless it is there already.
unpack() {
  local source="$1" binary="$2" version dir
  version="$(version_of "$binary")"
  dir="$CACHE/src/$source-$version"
  if [ ! -f "$dir/.unpacked" ]; then
    add_source_entries
    command -v dpkg-source >/dev/null || $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends dpkg-dev >&2
    rm -rf "$dir.tmp" && mkdir -p "$dir.tmp"
    (cd "$dir.tmp" && apt-get source --only-source "$source=$version" >&2)
    rm -rf "$dir"
    mv "$(find "$dir.tmp" -mindepth 1 -maxdepth 1 -type d | head -n 1)" "$dir"
    rm -rf "$dir.tmp"
    touch "$dir/.unpacked"
  fi
  echo "$source=$dir"
}

mkdir -p "$CACHE/src"
unpack libsdl2 libsdl2-dev
unpack libopenmpt libopenmpt-dev
