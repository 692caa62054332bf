kv_add_unit_test(converter_line_ops_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/line_ops_test.cpp
  LIBS quastran_core)

kv_add_unit_test(converter_run_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/run_test.cpp
  LIBS kv_plat_testing kv_platform kv_test_runproc)
target_compile_definitions(converter_run_test PRIVATE
  QUASTRAN="$<TARGET_FILE:quastran>" KV_SOURCE="${PROJECT_SOURCE_DIR}")
add_dependencies(converter_run_test quastran)
