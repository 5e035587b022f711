# Makes the Debian package of BUILD_DIR in SCRATCH and fails unless every file it holds is
# under /usr (never /usr/local, whatever the build's prefix) and the bus service starts
# /usr/bin/eculink2000.
file(REMOVE_RECURSE ${SCRATCH})
execute_process(COMMAND cpack -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${SCRATCH}
  OUTPUT_QUIET RESULT_VARIABLE result)
file(GLOB package ${SCRATCH}/tolvar_*.deb)
if(NOT result EQUAL 0 OR NOT package)
  message(FATAL_ERROR "cpack failed: ${result}")
endif()

execute_process(COMMAND dpkg-deb --contents ${package} OUTPUT_VARIABLE listing)
string(REGEX MATCHALL "\\./[^ \n]*" paths "${listing}")
set(wrong)
foreach(path ${paths})
  if(NOT path MATCHES "^\\./(usr/.*)?$" OR path MATCHES "^\\./usr/local")
    list(APPEND wrong ${path})
  endif()
endforeach()

set(root ${SCRATCH}/root)
execute_process(COMMAND dpkg-deb --extract ${package} ${root})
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
