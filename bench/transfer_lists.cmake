# Record list and delete list of a 50,000-record PLU file against a plain
# line-by-line read of the same file.
kv_add_bench(transfer_lists SOURCES ${CMAKE_CURRENT_LIST_DIR}/transfer_lists.cpp
  LIBS kv_transfer_runs kv_core_filelist kv_core_cardlist kv_core_codetable kv_core_kavoraini kv_core_messages
       kv_core_runtime kv_ui_msgbox kv_plat_testing kv_platform)
