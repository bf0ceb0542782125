# Included by the top CMakeLists.txt when ZOT_BUNDLED_LIBRARIES is on: SDL2 and libopenmpt
# built once by cmake/libraries/CMakeLists.txt with this build's toolchain, into
# ${ZOT_CACHE:-~/.cache/zotintro}/<target>/<key>, then found there. The key is a digest of what
# goes into them: the recipe and this file, the sources' versions, the compiler and the toolchain
# file.

function(zot_bundled_libraries)
  execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/tools/library-sources.sh
                  OUTPUT_VARIABLE lines RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "tools/library-sources.sh failed")
  endif()
  string(REGEX MATCH "libsdl2=([^\n]*)" _ "${lines}")
  set(sdl2 "${CMAKE_MATCH_1}")
  string(REGEX MATCH "libopenmpt=([^\n]*)" _ "${lines}")
  set(openmpt "${CMAKE_MATCH_1}")

  if(EMSCRIPTEN)
    set(target web)
  elseif(WIN32)
    set(target windows)
  else()
    set(target linux)
  endif()
  file(SHA256 ${CMAKE_SOURCE_DIR}/cmake/libraries/CMakeLists.txt recipe)
  file(SHA256 ${CMAKE_CURRENT_FUNCTION_LIST_FILE} how)
  set(toolchain "")
  if(CMAKE_TOOLCHAIN_FILE)
    file(SHA256 ${CMAKE_TOOLCHAIN_FILE} toolchain)
  endif()
  get_filename_component(sdl2_name ${sdl2} NAME)
  get_filename_component(openmpt_name ${openmpt} NAME)
  string(SHA256 key "${recipe} ${how} ${toolchain} ${sdl2_name} ${openmpt_name} ${CMAKE_C_COMPILER_ID} \
${CMAKE_C_COMPILER_VERSION} ${CMAKE_CXX_COMPILER_VERSION} ${CMAKE_C_COMPILER} ${CMAKE_CXX_COMPILER}")
  string(SUBSTRING ${key} 0 12 key)
  if(DEFINED ENV{ZOT_CACHE})
    set(cache "$ENV{ZOT_CACHE}")
  else()
    set(cache "$ENV{HOME}/.cache/zotintro")
  endif()
  set(prefix "${cache}/${target}/${sdl2_name}+${openmpt_name}-${key}")

  if(NOT EXISTS ${prefix}/.built)
    message(STATUS "Building SDL2 and libopenmpt into ${prefix}")
    string(TIMESTAMP started "%s")
    file(REMOVE_RECURSE ${prefix} ${prefix}.work)
    set(args -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=${prefix} -DSDL2_SOURCE=${sdl2}
             -DOPENMPT_SOURCE=${openmpt})
    foreach(var CMAKE_TOOLCHAIN_FILE CMAKE_CROSSCOMPILING_EMULATOR CMAKE_C_COMPILER_LAUNCHER
                CMAKE_CXX_COMPILER_LAUNCHER)
      if(${var})
        list(APPEND args "-D${var}=${${var}}")
      endif()
    endforeach()
    cmake_host_system_information(RESULT jobs QUERY NUMBER_OF_LOGICAL_CORES)
    foreach(step "-S;${CMAKE_SOURCE_DIR}/cmake/libraries;-B;${prefix}.work;${args}"
                 "--build;${prefix}.work;-j${jobs}" "--install;${prefix}.work")
      execute_process(COMMAND ${CMAKE_COMMAND} ${step} OUTPUT_VARIABLE out ERROR_VARIABLE out
                      RESULT_VARIABLE failed)
      if(failed)
        message(FATAL_ERROR "SDL2 and libopenmpt: cmake ${step} failed:\n${out}")
      endif()
    endforeach()
    file(REMOVE_RECURSE ${prefix}.work)
    file(TOUCH ${prefix}/.built)
    string(TIMESTAMP ended "%s")
    math(EXPR seconds "${ended} - ${started}")
    message(STATUS "SDL2 and libopenmpt built in ${seconds} s")
  endif()

  # Libraries found elsewhere than last time: their earlier answers go.
  if(NOT ZOT_LIBRARIES_PREFIX STREQUAL prefix)
    unset(SDL2_DIR CACHE)
    unset(__pkg_config_checked_OPENMPT CACHE)
    set(ZOT_LIBRARIES_PREFIX "${prefix}" CACHE INTERNAL "Where SDL2 and libopenmpt were found")
  endif()
  set(SDL2_DIR "${prefix}/lib/cmake/SDL2" CACHE PATH "SDL2's package" FORCE)
  # Only our static libopenmpt is visible to pkg-config.
  set(ENV{PKG_CONFIG_LIBDIR} "${prefix}/lib/pkgconfig")
  list(APPEND CMAKE_PREFIX_PATH ${prefix})
  set(CMAKE_PREFIX_PATH "${CMAKE_PREFIX_PATH}" PARENT_SCOPE)
  # A cross toolchain looks for libraries only under its roots.
  list(APPEND CMAKE_FIND_ROOT_PATH ${prefix})
  set(CMAKE_FIND_ROOT_PATH "${CMAKE_FIND_ROOT_PATH}" PARENT_SCOPE)
endfunction()
zot_bundled_libraries()
