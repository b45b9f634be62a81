# Cross toolchain for the shipped Windows build: mingw-w64, 32-bit, fully static.
#
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake [-DKORVANE_WIN_DEPS=<prefix>]
#         [-DKORVANE_WINE_TESTS=ON] ...
#
# KORVANE_WIN_DEPS is the prefix printed by cmake/win-deps.sh (also taken from the environment).
# KORVANE_WINE_TESTS=ON runs the Windows test binaries under Wine through tools/wine/wine-run.sh.
# toolchain-mingw-x86_64.cmake reuses this file for a 64-bit build (KORVANE_MINGW_ARCH).

if(NOT KORVANE_MINGW_ARCH)
  set(KORVANE_MINGW_ARCH i686)
endif()

set(CMAKE_SYSTEM_NAME Windows)
if(KORVANE_MINGW_ARCH STREQUAL "x86_64")
  set(CMAKE_SYSTEM_PROCESSOR AMD64)
else()
  set(CMAKE_SYSTEM_PROCESSOR x86)
endif()

set(KORVANE_MINGW_HOST ${KORVANE_MINGW_ARCH}-w64-mingw32)
# The -posix variants: the win32 thread model of GCC 12 has no std::thread / std::mutex.
set(CMAKE_C_COMPILER ${KORVANE_MINGW_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KORVANE_MINGW_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${KORVANE_MINGW_HOST}-windres)

# libgcc, libstdc++ and winpthread linked in, so the binaries import only system DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

if(NOT DEFINED KORVANE_WIN_DEPS AND DEFINED ENV{KORVANE_WIN_DEPS})
  set(KORVANE_WIN_DEPS "$ENV{KORVANE_WIN_DEPS}")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${KORVANE_MINGW_HOST})
if(KORVANE_WIN_DEPS)
  list(APPEND CMAKE_FIND_ROOT_PATH "${KORVANE_WIN_DEPS}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# try_compile projects read this file again; hand them the same settings.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KORVANE_WIN_DEPS KORVANE_WINE_TESTS)

if(KORVANE_WINE_TESTS)
  get_filename_component(_korvane_wine_run "${CMAKE_CURRENT_LIST_DIR}/../tools/wine/wine-run.sh" ABSOLUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${_korvane_wine_run}")
  unset(_korvane_wine_run)
endif()
