# Windows build: the shared dependency targets over the prefix that cmake/win-deps.sh builds.
#
# Defines dep::curl, dep::openssl, dep::zlib, dep::minizip, dep::tinyxml2, dep::easylogging,
# dep::stb and GTest::gtest, GTest::gtest_main, GTest::gmock, GTest::gmock_main.
#
# The prefix comes from KORVANE_WIN_DEPS (CMake variable or environment). Without it the recipe is
# run here: the first run builds everything (some minutes), later runs reuse the cache at once.
include_guard(GLOBAL)

if(NOT DEFINED KORVANE_WIN_DEPS AND DEFINED ENV{KORVANE_WIN_DEPS})
  set(KORVANE_WIN_DEPS "$ENV{KORVANE_WIN_DEPS}")
endif()

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/win-deps.sh")

# Windows XP: every program and DLL gets its own GetTickCount64 (libwinpthread imports it).
include("${CMAKE_CURRENT_LIST_DIR}/xpcompat/XpCompat.cmake")

# i686 unless the toolchain says otherwise (toolchain-mingw-x86_64.cmake).
if(KORVANE_MINGW_ARCH)
  set(_korvane_arch "${KORVANE_MINGW_ARCH}")
else()
  set(_korvane_arch i686)
endif()

if(NOT KORVANE_WIN_DEPS)
  # Not cached on purpose: a changed recipe or compiler gives a new prefix at the next configure.
  message(STATUS "Windows dependencies: cmake/win-deps.sh (a first run builds them, some minutes)")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env KORVANE_WIN_ARCH=${_korvane_arch}
            bash "${CMAKE_CURRENT_LIST_DIR}/win-deps.sh"
    OUTPUT_VARIABLE _korvane_deps_out
    RESULT_VARIABLE _korvane_deps_rc)
  if(NOT _korvane_deps_rc EQUAL 0)
    message(FATAL_ERROR "cmake/win-deps.sh failed (${_korvane_deps_rc})")
  endif()
  string(STRIP "${_korvane_deps_out}" _korvane_deps_out)
  string(REGEX REPLACE "^.*\n" "" KORVANE_WIN_DEPS "${_korvane_deps_out}")
  unset(_korvane_deps_out)
  unset(_korvane_deps_rc)
endif()

if(NOT EXISTS "${KORVANE_WIN_DEPS}/.complete")
  message(FATAL_ERROR "KORVANE_WIN_DEPS=${KORVANE_WIN_DEPS} is not a finished prefix of cmake/win-deps.sh")
endif()
file(STRINGS "${KORVANE_WIN_DEPS}/.complete" _korvane_deps_arch REGEX "^arch=")
if(NOT _korvane_deps_arch STREQUAL "arch=${_korvane_arch}")
  message(FATAL_ERROR "KORVANE_WIN_DEPS=${KORVANE_WIN_DEPS} was built for ${_korvane_deps_arch}, "
                      "this build is ${_korvane_arch}")
endif()
unset(_korvane_deps_arch)
message(STATUS "Windows dependencies: ${KORVANE_WIN_DEPS}")

if(NOT "${KORVANE_WIN_DEPS}" IN_LIST CMAKE_FIND_ROOT_PATH)
  list(APPEND CMAKE_FIND_ROOT_PATH "${KORVANE_WIN_DEPS}")
endif()

set(_kd "${KORVANE_WIN_DEPS}")

function(_korvane_win_static name file)
  add_library(${name} STATIC IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES
    IMPORTED_LOCATION "${_kd}/lib/${file}"
    INTERFACE_INCLUDE_DIRECTORIES "${_kd}/include")
endfunction()

_korvane_win_static(dep::zlib libz.a)

_korvane_win_static(dep::minizip libminizip.a)
# Both <minizip/unzip.h> and <unzip.h> resolve, as with Debian's package and its pkg-config file.
set_target_properties(dep::minizip PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${_kd}/include;${_kd}/include/minizip"
  INTERFACE_LINK_LIBRARIES dep::zlib)

_korvane_win_static(dep::tinyxml2 libtinyxml2.a)

# No bcrypt: Windows XP has no bcrypt.dll. Built for XP, OpenSSL and curl take their random
# numbers from CryptGenRandom (advapi32); a new use of bcrypt then fails to link.
add_library(dep::openssl INTERFACE IMPORTED GLOBAL)
set_target_properties(dep::openssl PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${_kd}/include"
  INTERFACE_LINK_LIBRARIES
    "${_kd}/lib/libssl.a;${_kd}/lib/libcrypto.a;ws2_32;crypt32;advapi32;user32")

_korvane_win_static(dep::curl libcurl.a)
set_target_properties(dep::curl PROPERTIES
  INTERFACE_COMPILE_DEFINITIONS CURL_STATICLIB
  INTERFACE_LINK_LIBRARIES "dep::openssl;dep::zlib;ws2_32;crypt32;gdi32;advapi32;user32")

add_library(dep::stb INTERFACE IMPORTED GLOBAL)
set_target_properties(dep::stb PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_kd}/include")

# easylogging++ is a source drop: compiled here with the project's compiler and flags.
# Its header includes <windows.h> on Windows, so every file that logs sees it: lean, without the
# min/max macros, and with winsock2 rather than winsock 1 so that <curl/curl.h> can follow.
add_library(dep_easylogging STATIC "${_kd}/include/easylogging++.cc")
target_include_directories(dep_easylogging SYSTEM PUBLIC "${_kd}/include")
target_compile_definitions(dep_easylogging PUBLIC
  ELPP_THREAD_SAFE ELPP_NO_DEFAULT_LOG_FILE ELPP_NO_CHECK_MACROS ELPP_DISABLE_DEFAULT_CRASH_HANDLING
  ELPP_WINSOCK2 WIN32_LEAN_AND_MEAN NOMINMAX)
target_compile_features(dep_easylogging PUBLIC cxx_std_11)
target_compile_options(dep_easylogging PRIVATE -w)
target_link_libraries(dep_easylogging PUBLIC ws2_32)
add_library(dep::easylogging ALIAS dep_easylogging)

find_package(GTest CONFIG REQUIRED
  PATHS "${_kd}/lib/cmake/GTest" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
foreach(_t GTest::gtest GTest::gtest_main GTest::gmock GTest::gmock_main)
  if(TARGET ${_t})
    set_property(TARGET ${_t} PROPERTY IMPORTED_GLOBAL TRUE)
  endif()
endforeach()
unset(_t)

if(CMAKE_CROSSCOMPILING_EMULATOR)
  if(_korvane_arch STREQUAL "x86_64")
    set(_korvane_winearch win64)
  else()
    set(_korvane_winearch win32)
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env WINEARCH=${_korvane_winearch}
            bash "${CMAKE_CURRENT_LIST_DIR}/../tools/wine/wine-prefix.sh" --check
    RESULT_VARIABLE _korvane_wine_rc ERROR_VARIABLE _korvane_wine_err OUTPUT_QUIET)
  if(NOT _korvane_wine_rc EQUAL 0)
    message(WARNING "The Windows tests cannot run under Wine on this machine:\n${_korvane_wine_err}"
                    "toolchain-mingw-x86_64.cmake builds them for a 64-bit Wine.")
  endif()
  unset(_korvane_winearch)
  unset(_korvane_wine_rc)
  unset(_korvane_wine_err)
endif()

# Under Wine the test binaries can only be listed when ctest runs them.
if(NOT DEFINED CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE)
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
endif()

unset(_kd)
unset(_korvane_arch)
