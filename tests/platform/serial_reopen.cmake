# Reopening and reconfiguring a port that still holds its last settings.
kv_add_unit_test(serial_reopen_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/serial_reopen_test.cpp
  LIBS kv_platform kv_plat_testing)
