# The communication program: logic without a screen, the modem exports on a
# pseudo-terminal, and the shipped settings read through the program's loaders.
kv_add_unit_test(comm_core_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/core_test.cpp
  LIBS kv_comm_program kv_plat_testing INCLUDES ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/tests/support/devicetree)
kv_add_unit_test(comm_modem_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/modem_test.cpp
  LIBS kv_platform kv_plat_testing)
add_dependencies(comm_modem_test mt_dll)
# The editor window through its menus, over the real link and the stand-in engine.
kv_add_gui_test(comm_editor_window_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/editor_window_test.cpp
  LIBS kv_comm_qt kv_plat_testing INCLUDES ${CMAKE_CURRENT_LIST_DIR})
if(TARGET comm_editor_window_test)
  add_dependencies(comm_editor_window_test mt_dll fake_engine MeltrnTm)
endif()
