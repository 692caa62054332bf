# Tests of the sales reports' Qt-free core: line operations, the report
# choice and its settings, the range and command lines, the conversion,
# the upload driver over a double of its windows.
set(_sc ${CMAKE_CURRENT_LIST_DIR}/core)
set(_sc_libs kv_sales_core kv_core_startup kv_core_filelist kv_core_kavoraini kv_core_codetable kv_core_messages
    kv_core_runtime kv_ui_msgbox kv_plat_testing kv_platform)
foreach(_t lines choice cmdline convert report views printout upload)
  kv_add_unit_test(sales_${_t}_test SOURCES ${_sc}/${_t}_test.cpp LIBS ${_sc_libs} INCLUDES ${_sc})
endforeach()
