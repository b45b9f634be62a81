# The skin archives: a brand's skin folder packed into a zip at build time and linked into an
# executable as the "ZIPRES" 138 archive.
#
#   korvane_add_skin_archive(<target> SOURCE_DIR <dir> OUTPUT <zip> DOWNLOAD_HOST <host[:port]>
#                            [BRAND_DOWNLOAD_HOST <host[:port]>])
#       A custom target that packs every file below <dir> into <zip>, in sorted path order with a
#       fixed time stamp, after putting the download hosts into configure/configure.xml (the
#       placeholders @DOWNLOAD_HOST@ and @BRAND_DOWNLOAD_HOST@, the latter the maker's host unless
#       given).
#   korvane_embed_skin(<executable> <archive target> [MODE BLOB|RESOURCE])
#       Links the archive into the executable (see uikit_embed_archive) and orders the build.
#
# Included from the top-level CMakeLists.txt after the UI kit (which defines uikit_embed_archive);
# defines the two brands' archives, korvane_skin_archive and mirelda_skin_archive.
#
# In script mode (cmake -P this file) it is the packing step itself.

if(CMAKE_SCRIPT_MODE_FILE)
  # -DSOURCE_DIR= -DSTAGE_DIR= -DOUTPUT= -DDOWNLOAD_HOST= -DBRAND_DOWNLOAD_HOST=
  cmake_policy(VERSION 3.25)
  file(REMOVE_RECURSE "${STAGE_DIR}")
  file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
  list(SORT files)
  foreach(f IN LISTS files)
    get_filename_component(dir "${STAGE_DIR}/${f}" DIRECTORY)
    file(MAKE_DIRECTORY "${dir}")
    if(f STREQUAL "configure/configure.xml")
      file(READ "${SOURCE_DIR}/${f}" text)
      string(REPLACE "@DOWNLOAD_HOST@" "${DOWNLOAD_HOST}" text "${text}")
      string(REPLACE "@BRAND_DOWNLOAD_HOST@" "${BRAND_DOWNLOAD_HOST}" text "${text}")
      file(WRITE "${STAGE_DIR}/${f}" "${text}")
    else()
      file(COPY_FILE "${SOURCE_DIR}/${f}" "${STAGE_DIR}/${f}")
    endif()
  endforeach()
  get_filename_component(out_dir "${OUTPUT}" DIRECTORY)
  file(MAKE_DIRECTORY "${out_dir}")
  # Write beside the target and rename, so an interrupted build never leaves half an archive.
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E tar cf "${OUTPUT}.tmp" --format=zip "--mtime=2020-01-01 00:00:00" -- ${files}
    WORKING_DIRECTORY "${STAGE_DIR}"
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    file(REMOVE "${OUTPUT}.tmp")
    message(FATAL_ERROR "packing the skin archive failed: ${rc}")
  endif()
  file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
  return()
endif()

set(KORVANE_DOWNLOAD_HOST "download.veskarodin.com" CACHE STRING
    "Host (and optional :port) of the maker's download server named by the first brand's embedded descriptor")

set(MIRELDA_DOWNLOAD_HOST "download.mirelda.com" CACHE STRING
    "Host (and optional :port) of the second brand's own download server, named by its embedded descriptor's extra URL")

set(_KORVANE_SKIN_ARCHIVE_SCRIPT "${CMAKE_CURRENT_LIST_FILE}")

function(korvane_add_skin_archive target)
  cmake_parse_arguments(S "" "SOURCE_DIR;OUTPUT;DOWNLOAD_HOST;BRAND_DOWNLOAD_HOST" "" ${ARGN})
  if(NOT S_SOURCE_DIR OR NOT S_OUTPUT)
    message(FATAL_ERROR "korvane_add_skin_archive: SOURCE_DIR and OUTPUT are required")
  endif()
  # The host lands in an XML attribute and in two URLs: a name, an address or a bracketed IPv6
  # address, with an optional port; nothing that could end the attribute or change the path.
  if(NOT S_BRAND_DOWNLOAD_HOST)
    set(S_BRAND_DOWNLOAD_HOST "${S_DOWNLOAD_HOST}")
  endif()
  foreach(host IN ITEMS "${S_DOWNLOAD_HOST}" "${S_BRAND_DOWNLOAD_HOST}")
    if(NOT host MATCHES "^([A-Za-z0-9.-]+|\\[[0-9A-Fa-f:.]+\\])(:[0-9]+)?$")
      message(FATAL_ERROR "korvane_add_skin_archive: '${host}' is not a host name (host or host:port)")
    endif()
  endforeach()
  file(GLOB_RECURSE inputs CONFIGURE_DEPENDS "${S_SOURCE_DIR}/*")
  list(SORT inputs)
  # A changed host re-packs the archive with every generator (the file changes only when it does).
  set(host_stamp "${CMAKE_CURRENT_BINARY_DIR}/${target}.host")
  file(CONFIGURE OUTPUT "${host_stamp}" CONTENT "${S_DOWNLOAD_HOST} ${S_BRAND_DOWNLOAD_HOST}\n")
  add_custom_command(
    OUTPUT "${S_OUTPUT}"
    COMMAND "${CMAKE_COMMAND}"
            "-DSOURCE_DIR=${S_SOURCE_DIR}"
            "-DSTAGE_DIR=${CMAKE_CURRENT_BINARY_DIR}/${target}.stage"
            "-DOUTPUT=${S_OUTPUT}"
            "-DDOWNLOAD_HOST=${S_DOWNLOAD_HOST}"
            "-DBRAND_DOWNLOAD_HOST=${S_BRAND_DOWNLOAD_HOST}"
            -P "${_KORVANE_SKIN_ARCHIVE_SCRIPT}"
    DEPENDS ${inputs} "${_KORVANE_SKIN_ARCHIVE_SCRIPT}" "${host_stamp}"
    COMMENT "Packing the skin archive ${target}"
    VERBATIM)
  add_custom_target(${target} DEPENDS "${S_OUTPUT}")
  set_target_properties(${target} PROPERTIES KORVANE_SKIN_ZIP "${S_OUTPUT}")
endfunction()

function(korvane_embed_skin exe archive_target)
  cmake_parse_arguments(E "" "MODE" "" ${ARGN})
  get_target_property(zip ${archive_target} KORVANE_SKIN_ZIP)
  if(E_MODE)
    uikit_embed_archive(${exe} "${zip}" MODE ${E_MODE})
  else()
    uikit_embed_archive(${exe} "${zip}")
  endif()
  add_dependencies(${exe} ${archive_target})
endfunction()

korvane_add_skin_archive(korvane_skin_archive
  SOURCE_DIR "${PROJECT_SOURCE_DIR}/skin"
  OUTPUT "${PROJECT_BINARY_DIR}/skin/korvane_skin.zip"
  DOWNLOAD_HOST "${KORVANE_DOWNLOAD_HOST}")

korvane_add_skin_archive(mirelda_skin_archive
  SOURCE_DIR "${PROJECT_SOURCE_DIR}/second_brand/skin"
  OUTPUT "${PROJECT_BINARY_DIR}/skin/mirelda_skin.zip"
  DOWNLOAD_HOST "${KORVANE_DOWNLOAD_HOST}"
  BRAND_DOWNLOAD_HOST "${MIRELDA_DOWNLOAD_HOST}")
