# Conversion engine and tables.
kv_add_unit_test(conv_engine_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/conv_engine_test.cpp
  LIBS engine_conv kv_plat_testing kv_plat_base)
kv_add_unit_test(conv_tables_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/conv_tables_test.cpp
  LIBS engine_conv kv_plat_testing kv_plat_base)
kv_add_unit_test(conv_shipped_test SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/conv_shipped_test.cpp
  LIBS engine_conv kv_plat_testing kv_plat_base)
kv_add_script_test(conv_cli_test
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/conv_cli_test.py
          $<TARGET_FILE:meltrn_convert> ${KV_INSTALL_DIR}/Communicator
          ${PROJECT_SOURCE_DIR}/data/tables/gen_tables.py)
