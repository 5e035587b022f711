# SPDX-License-Identifier: GPL-3.0-or-later
# Installs BUILD_DIR into PREFIX and fails naming each expected file that is missing. The
# tool finds its data folder as ../share/tolvar and its helpers as ../libexec/tolvar of its
# own folder, so they are checked there; the helpers are not on the PATH.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  OUTPUT_QUIET RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(expected
  bin/tolvar bin/eculink2000 bin/tolvar-dbtool
  bin/../libexec/tolvar/eculinkserver bin/../libexec/tolvar/ecusim
  bin/../share/tolvar/ttext.ddb bin/../share/tolvar/tdata.ddb
  bin/../share/tolvar/diags/weber.ddb bin/../share/tolvar/help/index.html
  bin/../share/tolvar/Images/tStartup.png bin/../share/tolvar/GridRestore/1.reg
  share/applications/tolvar.desktop share/icons/hicolor/scalable/apps/tolvar.svg
  share/dbus-1/services/org.tolvar.EcuLink2000_T.service
  lib/udev/rules.d/60-tolvar-ftdi.rules share/doc/tolvar/README.md)
foreach(program tolvar eculink2000 eculinkserver ecusim tolvar-dbtool)
  list(APPEND expected share/man/man1/${program}.1.gz)
endforeach()

set(missing)
foreach(file ${expected})
  if(NOT EXISTS ${PREFIX}/${file})
    list(APPEND missing ${file})
  endif()
endforeach()
foreach(helper eculinkserver ecusim)
  if(EXISTS ${PREFIX}/bin/${helper})
    list(APPEND missing "bin/${helper} is on the PATH")
  endif()
endforeach()
# The bus starts the comm server installed with it, wherever that was.
file(STRINGS ${PREFIX}/share/dbus-1/services/org.tolvar.EcuLink2000_T.service exec REGEX "^Exec=")
if(NOT exec STREQUAL "Exec=${PREFIX}/bin/eculink2000")
  list(APPEND missing "the bus service's Exec for this prefix (${exec})")
endif()
file(REMOVE_RECURSE ${PREFIX})
if(missing)
  list(JOIN missing "\n  " text)
  message(FATAL_ERROR "Not installed as expected:\n  ${text}")
endif()
