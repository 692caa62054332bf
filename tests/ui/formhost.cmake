kv_add_gui_test(ui_formhost_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/formhost_test.cpp LIBS kv_ui)
