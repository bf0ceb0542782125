#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12 (as root, or through sudo).
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
PACKAGES=(
  cmake g++ make pkg-config git
  libsdl2-dev libopenmpt-dev openmpt123 libxmp-dev
  libfreetype-dev fonts-dejavu-core libpng-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  assimp-utils libassimp-dev
  libosmesa6-dev libgl-dev libegl-dev
  clang libclang-rt-14-dev
  xvfb xauth openbox wmctrl xdotool x11-utils imagemagick ffmpeg pulseaudio
  libasound2-plugins libpulse-dev libx11-dev
  tesseract-ocr tesseract-ocr-eng
)
if [ "${1:-}" = "--run-only" ]; then
  PACKAGES=(cmake g++ make pkg-config libsdl2-dev libopenmpt-dev libfreetype-dev libpng-dev)
fi
$SUDO apt-get update
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${PACKAGES[@]}"
