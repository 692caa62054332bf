# The input checks through the card windows' real text boxes (offscreen).
kv_add_gui_test(core_carddata_textbox_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/carddata/textbox_checks_test.cpp
  LIBS kv_core_carddata_qt kv_core_carddata kv_core_kavoraini kv_core_messages kv_core_runtime kv_ui kv_ui_msgbox
       kv_plat_testing kv_platform_qt kv_platform kv_test_wincurrency)
