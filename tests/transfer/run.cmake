# make run's register simulator (tools/run-kavora.sh) with the real programs.
kv_add_script_test(transfer_make_run QT
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/make_run_test.sh
  LABELS e2e TIMEOUT 300)
