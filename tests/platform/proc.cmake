# Processes, single instance, code page 1252.
kv_add_unit_test(proc_process_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/proc_process_test.cpp
  LIBS kv_platform kv_plat_testing)
add_dependencies(proc_process_test tailecho platcli)
kv_add_unit_test(proc_instance_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/proc_instance_test.cpp
  LIBS kv_platform kv_plat_testing)
kv_add_unit_test(proc_ansi_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/proc_ansi_test.cpp LIBS kv_platform)
kv_add_unit_test(proc_qt_ansi_test QT SOURCES ${CMAKE_CURRENT_LIST_DIR}/proc_qt_ansi_test.cpp
  LIBS kv_platform_qt Qt6::Core)
kv_add_script_test(proc_mustshow COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/proc_mustshow.sh)
# Whether the desktop has a program that shows a document.
kv_add_unit_test(proc_desktop_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/proc_desktop_test.cpp LIBS kv_platform)
