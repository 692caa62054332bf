# The transfer engine end to end: meltrn_run against ecrsim on a pty.
foreach(_t transfer faults serial logo sales)
  if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/engine_${_t}.sh)
    kv_add_script_test(engine_${_t}_e2e
      COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/engine_${_t}.sh
      LABELS e2e TIMEOUT 240)
  endif()
endforeach()
