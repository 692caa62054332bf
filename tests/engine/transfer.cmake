# The engine's line, link protocol, commands and executor.
kv_add_program(meltrn_run NOSTAGE SOURCES ${CMAKE_CURRENT_LIST_DIR}/meltrn_run/main.cpp
  LIBS engine_exchange kv_platform)
kv_add_unit_test(link_proto_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/link_proto_test.cpp
  LIBS engine_exchange kv_plat_testing)
kv_add_unit_test(link_exec_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/link_exec_test.cpp
  LIBS engine_exchange kv_plat_testing)
kv_add_unit_test(receive_group_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/receive_group_test.cpp
  LIBS engine_exchange kv_plat_testing)
