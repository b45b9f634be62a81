# What users download: the Windows setup executables are built for size, stripped, with their symbols
# kept beside them for crash reports.
#
#   korvane_shipped_image(TARGET)   (Windows builds)
#     TARGET.exe        stripped; its .gnu_debuglink names the file below
#     TARGET.exe.debug  the symbols and line tables (objcopy --only-keep-debug)
#
# The build type of the Windows presets is MinSizeRel (-Os). The download engine's hot loops (the
# transfer threads, the file writes, MD5) keep -O2: korvane_speed_over_size() on its libraries.
include_guard(GLOBAL)

if(WIN32 AND CMAKE_BUILD_TYPE STREQUAL "MinSizeRel")
  # Line tables and function names for the symbols file; no change to the code.
  string(APPEND CMAKE_C_FLAGS_MINSIZEREL " -g1")
  string(APPEND CMAKE_CXX_FLAGS_MINSIZEREL " -g1")
  # Unused functions and data of our code and the static libraries do not reach the image.
  add_compile_options(-ffunction-sections -fdata-sections)
  add_link_options(-Wl,--gc-sections)
endif()

function(korvane_speed_over_size)
  if(WIN32 AND CMAKE_BUILD_TYPE STREQUAL "MinSizeRel")
    foreach(target IN LISTS ARGN)
      # After the build type's -Os on the command line, so it wins.
      set_property(TARGET ${target} APPEND PROPERTY COMPILE_OPTIONS -O2)
    endforeach()
  endif()
endfunction()

function(korvane_shipped_image target)
  if(NOT WIN32)
    return()
  endif()
  string(REGEX REPLACE "gcc(-posix)?$|g\\+\\+(-posix)?$" "objcopy" _objcopy "${CMAKE_CXX_COMPILER}")
  find_program(KORVANE_OBJCOPY NAMES ${_objcopy} ${KORVANE_MINGW_HOST}-objcopy objcopy REQUIRED)
  set(_exe "$<TARGET_FILE:${target}>")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${KORVANE_OBJCOPY} --only-keep-debug ${_exe} ${_exe}.debug
    COMMAND ${KORVANE_OBJCOPY} --strip-all ${_exe}
    COMMAND ${KORVANE_OBJCOPY} --add-gnu-debuglink=${_exe}.debug ${_exe}
    COMMENT "Stripping ${target}; symbols in $<TARGET_FILE_NAME:${target}>.debug"
    VERBATIM)
  set_property(TARGET ${target} APPEND PROPERTY ADDITIONAL_CLEAN_FILES "$<TARGET_FILE:${target}>.debug")
endfunction()
