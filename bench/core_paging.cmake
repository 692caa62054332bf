# Paged PLU files: first open against a plain read, page changes, memory.
kv_add_bench(core_paging SOURCES ${CMAKE_CURRENT_LIST_DIR}/core_paging.cpp
  LIBS kv_core_carddata kv_core_kavoraini kv_core_messages kv_core_runtime kv_ui_msgbox kv_plat_testing kv_platform)
if(TARGET core_paging)
  target_compile_definitions(core_paging PRIVATE KV_DATA_DIR="${PROJECT_SOURCE_DIR}/data")
endif()
