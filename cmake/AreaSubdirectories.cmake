# korvane_add_area_subdirectories(): adds every subfolder of the current source folder that has a
# CMakeLists.txt, in name order, so a new test area or tool needs no line anywhere else.
include_guard(GLOBAL)

function(korvane_add_area_subdirectories)
  file(GLOB areas LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS *)
  list(SORT areas)
  foreach(area IN LISTS areas)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${area} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${area}/CMakeLists.txt)
      add_subdirectory(${area})
    endif()
  endforeach()
endfunction()
