# The logo sender's files: hand-over check, E0 record texts, command file.
kv_add_unit_test(vestro_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/vestro_test.cpp
  LIBS vestro_core imgorax_core kv_logo_machineinfo kv_plat_testing kv_platform)
