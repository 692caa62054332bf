# The shared texts of the staged Mes_Text.ini as kavora reads them, and the
# staged help page.
kv_add_unit_test(shipped_texts_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/shipped_texts_test.cpp
  LIBS kv_core_messages kv_core_runtime kv_plat_testing kv_platform)
add_dependencies(shipped_texts_test stage___Mes_Text_ini)
kv_add_script_test(shipped_help_page
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/shipped_help_test.py ${KV_INSTALL_DIR})
