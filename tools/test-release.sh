#!/usr/bin/env bash
# Makes the release without its video (tools/release.sh --no-video) in build/release-dist, not
# to touch a release in dist/, and checks what it holds:
# SHA256SUMS; the Linux build in a minimal Debian 12 root with none of our libraries (ldd,
# glibc versions, then under Xvfb: its window, the opening, Escape, status 0); the Windows and
# web zips through their own tests' checks, unless those tests passed these very bytes already.
set -euo pipefail
cd "$(dirname "$0")/.."
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
TITLE="Zot!Studios Invitation to the ZOT!Party 00"
NAME=zotintro-linux-x86_64
GLIBC_OLDEST=2.34
DIST=build/release-dist
source tools/packages.sh
source tests/support/e2e.sh
need_profiles release

start=$SECONDS
bash tools/release.sh --no-video --out "$DIST"
echo "== release made in $((SECONDS - start)) s"

echo "== checksums"
(cd "$DIST" && sha256sum -c SHA256SUMS)

echo "== the Linux build's needs"
tar xzf "$DIST/$NAME.tar.gz" -C "$work"
dynamic="$(objdump -p "$work/$NAME/zotintro" | awk '/NEEDED/ { print $2 }')"
echo "$dynamic" | sed 's/^/  needs /'
! grep -Eqi 'sdl|openmpt|stdc\+\+' <<<"$dynamic" || fail "the program needs a library it should hold"
newest="$(objdump -T "$work/$NAME/zotintro" | grep -o 'GLIBC_[0-9.]*' | sed 's/GLIBC_//' | sort -Vu | tail -n 1)"
echo "  newest glibc symbol version: $newest"
[ "$(printf '%s\n%s\n' "$newest" "$GLIBC_OLDEST" | sort -V | tail -n 1)" = "$GLIBC_OLDEST" ] ||
  fail "the program needs glibc $newest, newer than $GLIBC_OLDEST"

echo "== the Linux build in a minimal Debian 12 root"
root="$(bash tools/debian-root.sh)"
if $SUDO chroot "$root" sh -c 'ls /usr/lib/x86_64-linux-gnu' | grep -Eqi 'sdl|openmpt'; then
  fail "the root holds SDL2 or libopenmpt"
fi
$SUDO rm -rf "$root/opt/$NAME"
$SUDO tar xzf "$DIST/$NAME.tar.gz" -C "$root/opt"
libraries="$($SUDO chroot "$root" ldd "/opt/$NAME/zotintro")"
echo "$libraries" | sed 's/^/  /'
! grep -q 'not found' <<<"$libraries" || fail "a library is missing in the root"
! grep -Eqi 'sdl|openmpt' <<<"$libraries" || fail "ldd lists SDL2 or libopenmpt"

# In a mount namespace of its own: the X socket, /proc and /dev are visible in the root while
# the program runs, and nothing of it stays mounted afterwards.
start_in_root() {
  $SUDO mkdir -p "$root/tmp/.X11-unix"
  $SUDO unshare --mount --fork --kill-child -- sh -c '
    mount --bind /tmp/.X11-unix "$1/tmp/.X11-unix" && mount --bind /dev "$1/dev" &&
    mount -t proc proc "$1/proc" &&
    exec chroot "$1" /bin/sh -c "cd /opt/$2 && exec env -i DISPLAY=$3 HOME=/root PATH=/usr/bin:/bin ./zotintro 1"' \
    sh "$root" "$NAME" "$DISPLAY" >"$work/stdout" 2>"$work/stderr" &
  app=$!
}

start_xvfb 1024x768
start_in_root
id=$(find_window "$TITLE")
sleep 1.5
import -window root -crop 320x240+10+10 +repage "$work/client.png"
expect_opening "$work/client.png"
kill -0 "$app" 2>/dev/null || fail "the show ended early"
send_escape "$id"
wait_exit 10
[ "$status" = 0 ] || fail "exit status $status after Escape"
sed 's/^/  program: /' "$work/stderr"
# The root has no sound card: ALSA's own answer shows SDL loaded libasound from the root.
grep -q '^music: no audio device (ALSA: ' "$work/stderr" || fail "SDL did not reach ALSA"
echo "  window, opening, ALSA loaded, Escape and status 0 in the root"

# check_zip NAME TEST: the zip passes TEST's checks, run now unless TEST passed these bytes.
check_zip() {
  local zip="$DIST/$1" digest
  digest="$(sha256sum <"$zip" | cut -c1-64)"
  if [ "$(cat "build/checked/$1" 2>/dev/null)" = "$digest" ]; then
    echo "== $1: these bytes passed tools/$2 already"
  else
    echo "== $1 through tools/$2"
    bash "tools/$2" --zip "$zip"
  fi
}
check_zip zotintro-windows.zip test-windows.sh
check_zip zotintro-web.zip test-web.sh
echo "== release tests passed in $((SECONDS - start)) s"
