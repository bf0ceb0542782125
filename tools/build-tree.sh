# Sourced by the build scripts: fresh_unless_ninja DIR empties a build tree that another
# generator made (the CMake presets use Ninja), so a tree from an older checkout still builds.
fresh_unless_ninja() {
  local cache="$1/CMakeCache.txt"
  if [ -f "$cache" ] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$cache"; then
    rm -rf "$1"
  fi
}
