# Tests of the open card's tables and files: definitions, record table, data
# files and paging, stack blocks, input checks and stored forms, linked data.
set(_cc ${CMAKE_CURRENT_LIST_DIR}/carddata)
set(_cc_libs kv_core_carddata kv_core_filelist kv_core_cardlist kv_core_codetable kv_core_kavoraini
    kv_core_messages kv_core_runtime kv_ui_msgbox kv_vb kv_plat_testing kv_platform kv_test_wincurrency)
foreach(_t defs record_table data_files paged_files record_paging card_store stack_reports whole_tables function_texts
          inputchk linking)
  kv_add_unit_test(core_carddata_${_t}_test SOURCES ${_cc}/${_t}_test.cpp LIBS ${_cc_libs}
                   INCLUDES ${_cc} ${CMAKE_CURRENT_LIST_DIR}/logic ${PROJECT_SOURCE_DIR}/core/logic/carddata/src)
endforeach()
kv_add_script_test(core_carddata_defcheck
  COMMAND ${Python3_EXECUTABLE} ${_cc}/defcheck_cards_test.py $<TARGET_FILE:defcheck> ${PROJECT_SOURCE_DIR}/data
          ${PROJECT_SOURCE_DIR}/tests/fixtures/records)
