# The one package installer: Debian 12 packages by profile, installed by name through apt.
# Sourced by the build and test scripts (need_profiles PROFILE...), or run through
# tools/install-deps.sh. Profiles:
#   run      build and run the show
#   test     build every program and run the Linux tests (the end-to-end runs, fuzzers included)
#   web      build the show for the browser and play it in headless Chromium
#   windows  cross-build the show for Windows and run it under Wine
#   release  the self-contained Linux build and the minimal Debian root it is tried in

profile_packages() {
  case "$1" in
    run) echo cmake g++ make pkg-config libsdl2-dev libopenmpt-dev libfreetype-dev libpng-dev ;;
    test) echo cmake g++ make ninja-build pkg-config git ccache \
        libsdl2-dev libopenmpt-dev openmpt123 libxmp-dev \
        libfreetype-dev fonts-dejavu-core libpng-dev zlib1g-dev \
        libgtest-dev libgmock-dev libbenchmark-dev \
        assimp-utils libassimp-dev \
        libosmesa6-dev libgl-dev libegl-dev \
        clang libclang-rt-14-dev \
        xvfb xauth openbox wmctrl xdotool x11-utils imagemagick ffmpeg pulseaudio \
        libasound2-plugins libpulse-dev libx11-dev \
        tesseract-ocr tesseract-ocr-eng ;;
    # The libraries' sources come through apt-get source (dpkg-dev), the versions of the -dev packages.
    # Node and npm: need_node_and_npm.
    web) echo cmake make ninja-build pkg-config ccache dpkg-dev python3 emscripten googletest zip unzip chromium \
        libsdl2-dev libopenmpt-dev ;;
    windows) echo cmake make ninja-build pkg-config ccache dpkg-dev mingw-w64 g++-mingw-w64-x86-64-posix \
        gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest libsdl2-dev libopenmpt-dev \
        wine wine64 xvfb xauth xdotool x11-utils imagemagick zip ;;
    # The headers of every backend SDL loads at run time: without them SDL's configure quietly
    # leaves the backend out, which the check after the build catches.
    release) echo cmake make ninja-build g++ pkg-config ccache dpkg-dev binutils libsdl2-dev libopenmpt-dev \
        libx11-dev libxext-dev libxcursor-dev libxi-dev libxfixes-dev libxrandr-dev libxss-dev libxinerama-dev \
        libxkbcommon-dev libwayland-dev libwayland-bin wayland-protocols libegl-dev libdecor-0-dev \
        libasound2-dev libpulse-dev \
        debootstrap util-linux xvfb xauth xdotool x11-utils imagemagick zip ;;
    *) echo "packages: no profile '$1' (run, test, web, windows, release)" >&2; return 1 ;;
  esac
}

# need_packages PKG...: installs those of the named packages that are not installed yet
# (as root, or through sudo); the package lists are updated first, once per call that installs.
need_packages() {
  local sudo="" missing=()
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
  done
  [ "${#missing[@]}" -eq 0 ] && return 0
  $sudo apt-get update
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

# need_node_and_npm: Debian's node and npm, unless the machine has a node of its own (one that
# bundles npm conflicts with Debian's npm package).
need_node_and_npm() {
  command -v npm >/dev/null || need_packages nodejs npm
}

# need_profiles PROFILE...: every package of the named profiles.
need_profiles() {
  local packages=() profile list
  for profile in "$@"; do
    list="$(profile_packages "$profile")" || return 1
    read -r -a more <<<"$list"
    packages+=("${more[@]}")
  done
  need_packages "${packages[@]}"
}
