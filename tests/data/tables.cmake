# The shipped conversion records against the data set's definitions.
kv_add_script_test(tables_vs_definitions
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/tables_vs_definitions_selftest.py
          ${CMAKE_CURRENT_SOURCE_DIR}/tables_vs_definitions.py
          ${PROJECT_SOURCE_DIR}/data/tables/gen_tables.py ${PROJECT_SOURCE_DIR}/data)
