# Runs windowdump for one part and compares its output with the expected dump.
# -DDUMP=<windowdump> -DPART=<part> -DEXPECTED=<file> -DACTUAL=<file written>
execute_process(COMMAND ${DUMP} ${PART} OUTPUT_FILE ${ACTUAL} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "windowdump ${PART} ended with ${rc}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${EXPECTED} ${ACTUAL} RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  execute_process(COMMAND diff -u ${EXPECTED} ${ACTUAL})
  message(FATAL_ERROR "The ${PART} windows differ from ${EXPECTED} (the new dump: ${ACTUAL}). "
                      "If the change is meant, copy the new dump over the expected one.")
endif()
