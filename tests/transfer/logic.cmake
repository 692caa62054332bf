# Tests of the transfer windows' logic that needs no window.
set(_tl ${CMAKE_CURRENT_LIST_DIR}/logic)
foreach(_t cmdfiles commsettings convert commwait driver selectfile)
  kv_add_unit_test(transfer_${_t}_test SOURCES ${_tl}/${_t}_test.cpp
    LIBS kv_transfer kv_core_codetable kv_core_cardlist kv_core_filelist kv_core_kavoraini kv_core_messages kv_core_runtime kv_ui_msgbox
         kv_plat_testing kv_platform
    INCLUDES ${_tl} ${PROJECT_SOURCE_DIR}/tests/core/logic)
endforeach()
target_compile_definitions(transfer_convert_test PRIVATE KV_STUB_SCRAMBLE="$<TARGET_FILE:kv_stub_scramble>")
add_dependencies(transfer_convert_test kv_stub_scramble)
