# SPDX-License-Identifier: GPL-3.0-or-later
# Installs BUILD_DIR as the Debian package does (debhelper configures for /usr and installs
# into a staging root) and fails unless every file lies under /usr (never /usr/local), the
# helpers only under /usr/libexec/tolvar and the bus service starts /usr/bin/eculink2000.
# scripts/package, lintian and scripts/check-package look at the real package.
set(root ${SCRATCH}/root)
file(REMOVE_RECURSE ${SCRATCH})
set(ENV{DESTDIR} ${root})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
  OUTPUT_QUIET RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(wrong)
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${root} ${root}/*)
foreach(path ${files})
  if(NOT path MATCHES "^usr/" OR path MATCHES "^usr/local/")
    list(APPEND wrong ${path})
  endif()
endforeach()
foreach(program tolvar eculink2000 tolvar-dbtool)
  if(NOT EXISTS ${root}/usr/bin/${program})
    list(APPEND wrong "usr/bin/${program} missing")
  endif()
endforeach()
foreach(helper eculinkserver ecusim)
  if(EXISTS ${root}/usr/bin/${helper} OR NOT EXISTS ${root}/usr/libexec/tolvar/${helper})
    list(APPEND wrong "${helper} not (only) in usr/libexec/tolvar")
  endif()
endforeach()
file(STRINGS ${root}/usr/share/dbus-1/services/org.tolvar.EcuLink2000_T.service exec
  REGEX "^Exec=")
if(NOT exec STREQUAL "Exec=/usr/bin/eculink2000")
  list(APPEND wrong "the bus service's ${exec}")
endif()
file(REMOVE_RECURSE ${SCRATCH})
if(wrong)
  list(JOIN wrong "\n  " text)
  message(FATAL_ERROR "Not as the package installs:\n  ${text}")
endif()
