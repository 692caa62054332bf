# The value helpers and the text module.
kv_add_unit_test(vb_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/vb_test.cpp LIBS kv_vb kv_plat_testing)
kv_add_script_test(vb_cli_test COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/vb_cli_test.sh)
