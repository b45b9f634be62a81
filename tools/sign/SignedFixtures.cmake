# Signed PE fixtures made at build time on the build host, for tests that cannot run osslsigncode
# themselves (the Windows build's tests under Wine).
#
#   korvane_signed_fixtures(TARGET name INPUT unsigned.exe DIR folder [CN publisher] [O organization]
#                           [DEPENDS ...])
#
# INPUT may be a generator expression such as $<TARGET_FILE:tgt> (then name tgt in DEPENDS). The
# target `name` makes, in DIR:
#   unsigned.exe         a copy of INPUT
#   signed.exe           sha256, by a certificate of the test CA with subject CN = CN, O = O (O defaults to CN)
#   signed-sha1.exe      the same with sha1
#   tampered.exe         signed.exe with one byte changed after signing
#   expired.exe, not-yet-valid.exe, no-code-signing.exe, self-signed.exe,
#   untrusted.exe        signed by a CA that is not ca/ca.pem
#   ca/ca.pem            the root to trust (ca/ also keeps the CA's key and a second, untrusted CA)
# and sets the target property KORVANE_FIXTURES_DIR to DIR. Without openssl or osslsigncode on the
# host it warns and makes no target.
set(KORVANE_SIGN_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/sign-test-pe.sh CACHE INTERNAL "")

function(korvane_signed_fixtures)
  cmake_parse_arguments(F "" "TARGET;INPUT;DIR;CN;O" "DEPENDS" ${ARGN})
  if(NOT F_TARGET OR NOT F_INPUT OR NOT F_DIR)
    message(FATAL_ERROR "korvane_signed_fixtures: TARGET, INPUT and DIR are required")
  endif()
  if(NOT F_CN)
    set(F_CN "Korvane Test Publisher")
  endif()
  if(NOT F_O)
    set(F_O "${F_CN}")
  endif()
  find_program(KORVANE_BASH bash)
  find_program(KORVANE_OPENSSL_TOOL openssl)
  find_program(KORVANE_OSSLSIGNCODE osslsigncode)
  if(NOT KORVANE_BASH OR NOT KORVANE_OPENSSL_TOOL OR NOT KORVANE_OSSLSIGNCODE)
    message(WARNING "korvane_signed_fixtures: bash, openssl and osslsigncode are needed; ${F_TARGET} is not made")
    return()
  endif()

  set(sign ${KORVANE_BASH} ${KORVANE_SIGN_SCRIPT} --ca-dir ${F_DIR}/ca --cn ${F_CN} --o ${F_O})
  set(outputs)
  set(commands)
  foreach(fixture signed:good:sha256 signed-sha1:good:sha1 tampered:good:sha256 expired:expired:sha256
                  not-yet-valid:not-yet-valid:sha256 no-code-signing:no-code-signing:sha256
                  self-signed:self-signed:sha256 untrusted:untrusted:sha256)
    string(REPLACE ":" ";" parts ${fixture})
    list(GET parts 0 name)
    list(GET parts 1 kind)
    list(GET parts 2 hash)
    set(extra)
    if(name STREQUAL "tampered")
      set(extra --tamper)
    endif()
    list(APPEND outputs ${F_DIR}/${name}.exe)
    list(APPEND commands COMMAND ${sign} --kind ${kind} --hash ${hash} ${extra} ${F_INPUT} ${F_DIR}/${name}.exe)
  endforeach()
  add_custom_command(
    OUTPUT ${outputs} ${F_DIR}/unsigned.exe ${F_DIR}/ca/ca.pem
    COMMAND ${CMAKE_COMMAND} -E make_directory ${F_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy ${F_INPUT} ${F_DIR}/unsigned.exe
    ${commands}
    DEPENDS ${F_INPUT} ${KORVANE_SIGN_SCRIPT} ${F_DEPENDS}
    COMMENT "Signing test fixtures in ${F_DIR}"
    VERBATIM)
  add_custom_target(${F_TARGET} ALL DEPENDS ${outputs})
  set_target_properties(${F_TARGET} PROPERTIES KORVANE_FIXTURES_DIR ${F_DIR})
endfunction()
