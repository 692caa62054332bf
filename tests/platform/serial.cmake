# Serial ports and modem lines, exercised on ptys.
kv_add_unit_test(serial_port_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/serial_port_test.cpp
  LIBS kv_platform kv_plat_testing)

# The COM port mapping over a fake device tree, and why a port does not open.
kv_add_unit_test(serial_map_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/serial_map_test.cpp
  LIBS kv_platform kv_plat_testing
  INCLUDES ${PROJECT_SOURCE_DIR}/tests/support/devicetree)
add_dependencies(serial_map_test platcli)
