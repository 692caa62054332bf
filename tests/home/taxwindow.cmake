# The real tax card over the shipped installation (tax_window_fixture.h).
kv_add_app_test(home_tax_apply_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tax_apply_test.cpp
  LIBS kv_home kv_home_tax kv_home_logic kv_core_cardlist kv_core_filelist kv_core_kavoraini kv_core_messages
  INCLUDES ${PROJECT_SOURCE_DIR}/home/qt/windows/src)
