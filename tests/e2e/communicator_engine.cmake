# communicator end to end with the real engine, timer program and the
# register simulator.
kv_add_script_test(communicator_engine QT COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/communicator_engine.sh
  LABELS e2e TIMEOUT 600)
# communicator killed in the middle of a run: nothing it started lives on.
kv_add_script_test(communicator_kill QT COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/communicator_kill.sh
  LABELS e2e TIMEOUT 300)
