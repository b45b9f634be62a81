# korvane_windows_resources(<target> ARCHIVE <zip> [ICON_PNG <png>] [ICON_SIZES <n,n,...>]
#                           [DEPENDS <targets>...] [EXECUTION_LEVEL requireAdministrator|asInvoker]
#                           [NAME <name>] [VERSION <a.b.c.d>])
#
# The resources of a setup executable in the Windows build: the skin archive as resource "ZIPRES"
# 138, the icon group 143 (made at build time from ICON_PNG, with the images of ICON_SIZES or
# png2ico.py's five), and the manifest (administrator by
# default, common controls 6, DPI aware, supported systems Vista to 10; XP reads the rest). DEPENDS
# names targets that make the zip or the picture in other folders.
#
# In the Linux build there are no resources: the archive is linked in as a blob that registers
# itself as ZIPRES 138 (uikit_embed_archive), so callers need no case of their own.
set(_korvane_windows_resources_dir "${CMAKE_CURRENT_LIST_DIR}" CACHE INTERNAL "")

function(korvane_windows_resources target)
  cmake_parse_arguments(R "" "ARCHIVE;ICON_PNG;ICON_SIZES;EXECUTION_LEVEL;NAME;VERSION" "DEPENDS" ${ARGN})
  if(NOT R_ARCHIVE)
    message(FATAL_ERROR "korvane_windows_resources(${target}): ARCHIVE is required")
  endif()
  if(R_DEPENDS)
    add_dependencies(${target} ${R_DEPENDS})
  endif()
  if(NOT WIN32)
    uikit_embed_archive(${target} "${R_ARCHIVE}" MODE BLOB)
    return()
  endif()

  if(NOT R_EXECUTION_LEVEL)
    set(R_EXECUTION_LEVEL requireAdministrator)
  endif()
  if(NOT R_NAME)
    set(R_NAME "Veskarodin.${target}")
  endif()
  if(NOT R_VERSION)
    set(R_VERSION "${PROJECT_VERSION}.0")
  endif()
  string(REGEX REPLACE "[^A-Za-z0-9.]" "." KORVANE_RES_NAME "${R_NAME}")
  set(KORVANE_RES_VERSION "${R_VERSION}")
  set(KORVANE_RES_LEVEL "${R_EXECUTION_LEVEL}")

  set(dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources")
  file(MAKE_DIRECTORY "${dir}")
  get_filename_component(zip "${R_ARCHIVE}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
  configure_file("${_korvane_windows_resources_dir}/resources/app.manifest.in" "${dir}/app.manifest" @ONLY)
  set(rc_text "138 ZIPRES \"${zip}\"\n1 24 \"${dir}/app.manifest\"\n")
  set(depends "${zip};${dir}/app.manifest")
  if(R_ICON_PNG)
    get_filename_component(png "${R_ICON_PNG}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    find_program(KORVANE_PYTHON3 python3 REQUIRED)
    add_custom_command(OUTPUT "${dir}/app.ico"
      COMMAND "${KORVANE_PYTHON3}" "${_korvane_windows_resources_dir}/resources/png2ico.py" "${png}" "${dir}/app.ico"
              ${R_ICON_SIZES}
      DEPENDS "${png}" "${_korvane_windows_resources_dir}/resources/png2ico.py"
      COMMENT "Icon of ${target}"
      VERBATIM)
    string(APPEND rc_text "143 ICON \"${dir}/app.ico\"\n")
    list(APPEND depends "${dir}/app.ico")
  endif()
  file(WRITE "${dir}/resources.rc.in" "${rc_text}")
  configure_file("${dir}/resources.rc.in" "${dir}/resources.rc" COPYONLY)
  target_sources(${target} PRIVATE "${dir}/resources.rc")
  set_source_files_properties("${dir}/resources.rc" PROPERTIES OBJECT_DEPENDS "${depends}")
endfunction()
