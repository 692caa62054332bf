# Scripted answers for a whole process (end-to-end runs across processes).
kv_add_gui_test(ui_uiscript_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/uiscript_test.cpp LIBS kv_ui kv_platform)
