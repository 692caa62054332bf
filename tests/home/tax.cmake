# The tax card's logic on fake controls, and the shipped fixed-tax tables.
set(_ht ${CMAKE_CURRENT_LIST_DIR}/tax)
kv_add_unit_test(home_tax_test
  SOURCES ${_ht}/taxcard_test.cpp ${_ht}/taxfields_test.cpp ${_ht}/taxadjust_test.cpp ${_ht}/fixtax_test.cpp ${_ht}/handlers_test.cpp
  LIBS kv_home_tax kv_core_carddata kv_core_filelist kv_core_cardlist kv_core_codetable kv_core_kavoraini
       kv_core_messages kv_core_runtime kv_ui_msgbox kv_vb kv_plat_testing kv_platform kv_test_wincurrency
  INCLUDES ${_ht} ${PROJECT_SOURCE_DIR}/tests/core/logic ${PROJECT_SOURCE_DIR}/tests/core/logic/carddata)
# The prepared files must be staged before the test reads them.
if(TARGET home_tax_test)
  add_dependencies(home_tax_test gen_DATA_Tax_Data_ft0000_dat)
endif()
kv_add_script_test(home_tax_defcheck
  COMMAND ${Python3_EXECUTABLE} ${_ht}/defcheck_tax_test.py $<TARGET_FILE:defcheck> ${PROJECT_SOURCE_DIR}/data)
