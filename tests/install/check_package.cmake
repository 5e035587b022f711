# SPDX-License-Identifier: GPL-3.0-or-later
# Installs BUILD_DIR as its Debian package does (cpack installs with the package's prefix
# into a staging root) and fails unless that prefix is /usr, whatever the build's own, every
# file lies under /usr (never /usr/local) and the bus service starts /usr/bin/eculink2000.
# scripts/package, lintian and scripts/check-package look at the real package.
include(${BUILD_DIR}/CPackConfig.cmake)
set(root ${SCRATCH}/root)
file(REMOVE_RECURSE ${SCRATCH})
set(ENV{DESTDIR} ${root})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR}
  --prefix ${CPACK_PACKAGING_INSTALL_PREFIX} OUTPUT_QUIET RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(wrong)
if(NOT CPACK_PACKAGING_INSTALL_PREFIX STREQUAL "/usr")
  list(APPEND wrong "the package's prefix ${CPACK_PACKAGING_INSTALL_PREFIX}")
endif()
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${root} ${root}/*)
foreach(path ${files})
  if(NOT path MATCHES "^usr/" OR path MATCHES "^usr/local/")
    list(APPEND wrong ${path})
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
  message(FATAL_ERROR "Outside /usr or not for /usr:\n  ${text}")
endif()
