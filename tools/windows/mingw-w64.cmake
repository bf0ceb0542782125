# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the posix-thread compilers:
# std::thread needs them); test programs run through Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZOT_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZOT_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZOT_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${ZOT_MINGW}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${ZOT_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
