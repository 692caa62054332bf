# PLU creation through the card window against a durable rewrite of the same
# file, with the peak memory it takes.
kv_add_bench(plu_create QT SOURCES ${CMAKE_CURRENT_LIST_DIR}/plu_create.cpp
  LIBS kv_kavora_windows kv_cards_windows kv_core_frame kv_core_carddata kv_core_filelist kv_core_cardlist kv_core_codetable
       kv_core_kavoraini kv_core_messages kv_core_runtime kv_ui_msgbox kv_ui kv_plat_testing kv_platform Qt6::Widgets Qt6::Test)
if(TARGET plu_create)
  target_compile_definitions(plu_create PRIVATE KV_DATA_DIR="${PROJECT_SOURCE_DIR}/data")
endif()
