kv_add_script_test(stage_sync_test COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/stage_sync_test.sh
                   ${PROJECT_SOURCE_DIR}/tools/stage-sync.sh)
kv_add_script_test(register_settings_test QT COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/register_test.sh
                   LABELS e2e TIMEOUT 420)
