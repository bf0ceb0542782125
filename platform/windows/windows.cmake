# The Windows build: self-contained programs that import only the system's own libraries.
add_link_options(-static -static-libgcc -static-libstdc++)
# Declarations the scene reader expects from POSIX, answered with plain fallbacks.
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/platform/windows/compat)
