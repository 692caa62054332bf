# communicator end to end with the stand-in engine.
kv_add_script_test(communicator_runs QT COMMAND ${CMAKE_CURRENT_LIST_DIR}/communicator_runs.sh TIMEOUT 600)
