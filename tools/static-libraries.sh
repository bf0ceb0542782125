# Sourced by the Windows and Linux builds: SDL2 and libopenmpt built once as static libraries
# from Debian's unpacked sources into a prefix, with the options given by the caller.
# A prefix holding .built is complete; anything else there is rebuilt from scratch.

# Only the library: every optional decoder, output and program is switched off.
OPENMPT_LIBRARY_ONLY=(--disable-shared --enable-static --disable-openmpt123 --disable-examples --disable-tests
  --disable-doxygen-doc --without-zlib --without-mpg123 --without-ogg --without-vorbis
  --without-vorbisfile --without-pulseaudio --without-portaudio --without-portaudiocpp
  --without-sdl2 --without-sndfile --without-flac)

# build_sdl2 SOURCE PREFIX CMAKE_ARGS...
build_sdl2() {
  local src="$1" prefix="$2"
  shift 2
  [ -f "$prefix/.built" ] && return 0
  rm -rf "$prefix" "$prefix.build"
  cmake -S "$src" -B "$prefix.build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF "$@" >/dev/null
  cmake --build "$prefix.build" -j"$JOBS" >/dev/null
  cmake --install "$prefix.build" >/dev/null
  rm -rf "$prefix.build"
  touch "$prefix/.built"
}

# build_openmpt SOURCE PREFIX CONFIGURE_ARGS... (a copy is configured: the sources stay shared)
build_openmpt() {
  local src="$1" prefix="$2" work="$2.build"
  shift 2
  [ -f "$prefix/.built" ] && return 0
  rm -rf "$prefix" "$work"
  cp -a "$src" "$work"
  (cd "$work" && ./configure --prefix="$prefix" "$@" "${OPENMPT_LIBRARY_ONLY[@]}" >/dev/null &&
    make -j"$JOBS" >/dev/null && make install >/dev/null)
  rm -rf "$work"
  touch "$prefix/.built"
}
