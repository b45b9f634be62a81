# Links the GetTickCount64 stand-in (GetTickCount64Compat.c) into every Windows program and DLL.
#
# It goes in as an object file among the link options, which come before the objects and
# libraries on the link line: defined first, it wins over kernel32's import library whatever
# order the targets list their libraries in, and static libraries never carry it. Compiled here
# at configure time (it is tiny); its name carries a hash of its inputs, so a change relinks.
include_guard(GLOBAL)

set(_kx_dir "${CMAKE_CURRENT_LIST_DIR}")
set(_kx_src "${_kx_dir}/GetTickCount64Compat.c")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_kx_src}" "${_kx_dir}/TickExtend.h")

# Its own flags: nothing in it may use what XP lacks.
set(_kx_flags -Os -Wall -Wextra -Werror -D_WIN32_WINNT=0x0501 -DWINVER=0x0501 -DWIN32_LEAN_AND_MEAN)
file(READ "${_kx_src}" _kx_text)
file(READ "${_kx_dir}/TickExtend.h" _kx_header)
string(SHA256 _kx_hash "${CMAKE_C_COMPILER}|${CMAKE_C_COMPILER_VERSION}|${_kx_flags}|${_kx_text}|${_kx_header}")
string(SUBSTRING "${_kx_hash}" 0 16 _kx_hash)
set(KORVANE_XPCOMPAT_OBJECT "${CMAKE_BINARY_DIR}/xpcompat/GetTickCount64Compat-${_kx_hash}.obj")

if(NOT EXISTS "${KORVANE_XPCOMPAT_OBJECT}")
  file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/xpcompat")
  execute_process(
    COMMAND "${CMAKE_C_COMPILER}" ${_kx_flags} -c "${_kx_src}" -o "${KORVANE_XPCOMPAT_OBJECT}.tmp"
    RESULT_VARIABLE _kx_rc
    ERROR_VARIABLE _kx_err)
  if(NOT _kx_rc EQUAL 0)
    message(FATAL_ERROR "Compiling ${_kx_src} failed:\n${_kx_err}")
  endif()
  file(RENAME "${KORVANE_XPCOMPAT_OBJECT}.tmp" "${KORVANE_XPCOMPAT_OBJECT}")
endif()
file(GLOB _kx_stale "${CMAKE_BINARY_DIR}/xpcompat/GetTickCount64Compat-*.obj")
list(REMOVE_ITEM _kx_stale "${KORVANE_XPCOMPAT_OBJECT}")
if(_kx_stale)
  file(REMOVE ${_kx_stale})
endif()

# Programs, DLLs and modules made from here on (this is read before the first add_subdirectory).
add_link_options("${KORVANE_XPCOMPAT_OBJECT}")

unset(_kx_dir)
unset(_kx_src)
unset(_kx_flags)
unset(_kx_text)
unset(_kx_header)
unset(_kx_hash)
unset(_kx_rc)
unset(_kx_err)
unset(_kx_stale)
