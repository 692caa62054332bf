# The card editor's logic without a window.
set(_cardcore ${CMAKE_CURRENT_LIST_DIR}/core)
set(_cardcore_libs kv_cards_core kv_core_startup kv_core_carddata kv_core_filelist kv_core_cardlist kv_core_codetable
    kv_core_kavoraini kv_core_messages kv_core_runtime kv_ui_msgbox kv_vb kv_plat_testing kv_platform
    kv_test_cardmetrics kv_test_wincurrency)
foreach(_t layout values)
  kv_add_unit_test(cards_core_${_t}_test SOURCES ${_cardcore}/${_t}_test.cpp LIBS ${_cardcore_libs}
                   INCLUDES ${_cardcore} ${PROJECT_SOURCE_DIR}/tests/core/logic ${PROJECT_SOURCE_DIR}/tests/core/logic/carddata)
endforeach()
kv_add_unit_test(cards_core_editor_test SOURCES ${_cardcore}/editor_test.cpp LIBS ${_cardcore_libs}
                 INCLUDES ${_cardcore} ${PROJECT_SOURCE_DIR}/tests/core/logic ${PROJECT_SOURCE_DIR}/tests/core/logic/carddata)
kv_add_unit_test(cards_core_stack_test SOURCES ${_cardcore}/stack_entries_test.cpp LIBS ${_cardcore_libs}
                 INCLUDES ${_cardcore} ${PROJECT_SOURCE_DIR}/tests/core/logic ${PROJECT_SOURCE_DIR}/tests/core/logic/carddata)
kv_add_unit_test(cards_core_list_pages_test SOURCES ${_cardcore}/list_pages_test.cpp LIBS ${_cardcore_libs}
                 INCLUDES ${_cardcore} ${PROJECT_SOURCE_DIR}/tests/core/logic ${PROJECT_SOURCE_DIR}/tests/core/logic/carddata)
kv_add_unit_test(cards_core_rewrite_test SOURCES ${_cardcore}/rewrite_test.cpp LIBS ${_cardcore_libs}
                 INCLUDES ${_cardcore} ${PROJECT_SOURCE_DIR}/tests/core/logic ${PROJECT_SOURCE_DIR}/tests/core/logic/carddata)
kv_add_script_test(cards_defcheck_layout
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/defcheck_layout_test.py $<TARGET_FILE:defcheck>
          ${PROJECT_SOURCE_DIR}/data)
