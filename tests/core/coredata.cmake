# Tests of kavora's Qt-free core: run-time rules, texts, model tables, card
# lists and navigation, transfer lists and the PLU filter, code tables.
set(_cd ${CMAKE_CURRENT_LIST_DIR}/coredata)
set(_cd_libs kv_core_filelist kv_core_cardlist kv_core_codetable kv_core_kavoraini kv_core_messages
    kv_core_runtime kv_ui_msgbox kv_plat_testing kv_platform)
foreach(_t runtime messages kavoraini cardlist filelist codetable)
  kv_add_unit_test(core_${_t}_test SOURCES ${_cd}/${_t}_test.cpp LIBS ${_cd_libs} INCLUDES ${_cd})
endforeach()
