# The transfer engine end to end: meltrn_run against ecrsim on a pty. The
# register faults run in three parts side by side.
foreach(_t transfer serial logo sales)
  if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/engine_${_t}.sh)
    kv_add_script_test(engine_${_t}_e2e
      COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/engine_${_t}.sh
      LABELS e2e TIMEOUT 240)
  endif()
endforeach()
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/engine_faults.sh)
  foreach(_k 1 2 3)
    kv_add_script_test(engine_faults_e2e_${_k}
      COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/engine_faults.sh ${_k}/3
      LABELS e2e TIMEOUT 240)
  endforeach()
endif()
