# Page changes of the list card window against the core's load of the same pages.
kv_add_bench(card_paging QT SOURCES ${CMAKE_CURRENT_LIST_DIR}/card_paging.cpp
  LIBS kv_kavora_windows kv_cards_windows kv_core_frame kv_core_carddata kv_core_filelist kv_core_cardlist kv_core_codetable
       kv_core_kavoraini kv_core_messages kv_core_runtime kv_ui_msgbox kv_plat_testing kv_platform Qt6::Widgets Qt6::Test)
if(TARGET card_paging)
  target_compile_definitions(card_paging PRIVATE KV_DATA_DIR="${PROJECT_SOURCE_DIR}/data")
endif()
