kv_add_gui_test(ui_adaptors_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/adaptors_test.cpp LIBS kv_ui)
kv_add_gui_test(ui_controls_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/controls_test.cpp LIBS kv_ui)
kv_add_gui_test(ui_grid_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/grid_test.cpp LIBS kv_ui)
kv_add_gui_test(ui_services_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/services_test.cpp LIBS kv_ui kv_plat_testing)
