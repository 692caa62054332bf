# The card window's switches after a receive against plain Qt building and
# showing the same widgets.
kv_add_bench(card_switch QT SOURCES ${CMAKE_CURRENT_LIST_DIR}/card_switch.cpp
  LIBS kv_kavora_windows kv_cards_windows kv_core_frame kv_core_carddata kv_core_filelist kv_core_cardlist kv_core_codetable
       kv_core_kavoraini kv_core_messages kv_core_runtime kv_ui_msgbox kv_plat_testing kv_platform Qt6::Widgets Qt6::Test)
if(TARGET card_switch)
  target_compile_definitions(card_switch PRIVATE KV_DATA_DIR="${PROJECT_SOURCE_DIR}/data")
endif()
