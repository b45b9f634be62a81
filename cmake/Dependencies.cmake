# The same target names in both builds: dep::curl, dep::openssl, dep::zlib, dep::minizip,
# dep::tinyxml2, dep::easylogging, dep::stb, GTest::gtest, GTest::gtest_main, GTest::gmock.
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/WindowsDeps.cmake)
  return()
endif()

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(TINYXML2 REQUIRED IMPORTED_TARGET tinyxml2)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
find_package(OpenSSL REQUIRED)
find_package(ZLIB REQUIRED)

add_library(dep::curl ALIAS PkgConfig::CURL)
add_library(dep::tinyxml2 ALIAS PkgConfig::TINYXML2)
add_library(dep::zlib ALIAS ZLIB::ZLIB)

add_library(dep_minizip INTERFACE)
target_link_libraries(dep_minizip INTERFACE PkgConfig::MINIZIP)
# Debian's minizip headers include each other as "ioapi.h"; consumers write <minizip/unzip.h>.
add_library(dep::minizip ALIAS dep_minizip)

add_library(dep_openssl INTERFACE)
target_link_libraries(dep_openssl INTERFACE OpenSSL::SSL OpenSSL::Crypto)
add_library(dep::openssl ALIAS dep_openssl)

find_path(EASYLOGGING_INCLUDE_DIR easylogging++.h REQUIRED)
add_library(dep_easylogging STATIC ${EASYLOGGING_INCLUDE_DIR}/easylogging++.cc)
target_include_directories(dep_easylogging SYSTEM PUBLIC ${EASYLOGGING_INCLUDE_DIR})
target_compile_definitions(dep_easylogging PUBLIC ELPP_THREAD_SAFE ELPP_NO_DEFAULT_LOG_FILE ELPP_NO_CHECK_MACROS
                           ELPP_DISABLE_DEFAULT_CRASH_HANDLING)
target_compile_options(dep_easylogging PRIVATE -w)
target_link_libraries(dep_easylogging PUBLIC Threads::Threads)
add_library(dep::easylogging ALIAS dep_easylogging)

find_path(STB_INCLUDE_DIR stb/stb_image.h REQUIRED)
add_library(dep_stb INTERFACE)
target_include_directories(dep_stb SYSTEM INTERFACE ${STB_INCLUDE_DIR})
add_library(dep::stb ALIAS dep_stb)

if(KORVANE_TESTS)
  find_package(GTest REQUIRED)
  if(NOT TARGET GTest::gmock)
    find_library(GMOCK_LIBRARY gmock REQUIRED)
    add_library(GTest::gmock UNKNOWN IMPORTED)
    set_target_properties(GTest::gmock PROPERTIES IMPORTED_LOCATION ${GMOCK_LIBRARY})
  endif()
endif()
