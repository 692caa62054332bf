# Serial ports and modem lines, exercised on ptys.
kv_add_unit_test(serial_port_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/serial_port_test.cpp
  LIBS kv_platform kv_plat_testing)
