# The same toolchain for 64-bit Windows. What ships is the 32-bit build; this one runs the Windows
# code and its tests under a Wine that can only run 64-bit programs (machines without 32-bit
# program support). Dependencies: KORVANE_WIN_ARCH=x86_64 cmake/win-deps.sh
set(KORVANE_MINGW_ARCH x86_64)
include("${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-i686.cmake")
