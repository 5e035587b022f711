# SPDX-License-Identifier: GPL-3.0-or-later
# The demo's update archive of a reproducible build: with SOURCE_DATE_EPOCH set, every entry
# carries that date as an unzip tool reads it back; a malformed date fails the archive.
# Runs with TZ=UTC, as the package build does.
set(epoch 1797163200) # the date of the first changelog entry
file(REMOVE_RECURSE ${SCRATCH})
execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoch}
  ${REFLASHSET} ${SCRATCH}/reflash ${SCRATCH}/update.zip RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "tolvar-reflashset failed: ${result}")
endif()
file(ARCHIVE_EXTRACT INPUT ${SCRATCH}/update.zip DESTINATION ${SCRATCH}/out)
file(GLOB_RECURSE entries LIST_DIRECTORIES false ${SCRATCH}/out/*)
if(NOT entries)
  message(FATAL_ERROR "the archive holds no entries")
endif()
set(wrong)
foreach(entry ${entries})
  file(TIMESTAMP ${entry} stamp "%s" UTC)
  if(NOT stamp EQUAL epoch)
    list(APPEND wrong "${entry}: ${stamp}")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=12x
  ${REFLASHSET} ${SCRATCH}/reflash ${SCRATCH}/bad.zip RESULT_VARIABLE result ERROR_QUIET)
if(result EQUAL 0)
  list(APPEND wrong "SOURCE_DATE_EPOCH=12x accepted")
endif()
file(REMOVE_RECURSE ${SCRATCH})
if(wrong)
  list(JOIN wrong "\n  " text)
  message(FATAL_ERROR "Not dated by SOURCE_DATE_EPOCH ${epoch}:\n  ${text}")
endif()
