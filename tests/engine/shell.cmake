# The engine process shell: result codes, handlers and view.
kv_add_unit_test(link_engine_shell_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/link_shell_test.cpp
  LIBS engine_shell_core kv_plat_testing)
kv_add_gui_test(link_engine_view_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/link_view_test.cpp
  LIBS engine_shell_view kv_plat_testing
  ENV "LINK_FIXTURES=${PROJECT_SOURCE_DIR}/tests/link/fixtures")
