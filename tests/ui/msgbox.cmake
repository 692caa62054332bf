kv_add_unit_test(msgbox_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/msgbox_test.cpp LIBS kv_ui_msgbox)
