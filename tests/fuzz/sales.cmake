# A sales upload through the sales conversion of each model; seeds: the sales
# fixtures' register files, changed where a finding was.
kv_add_fuzzer(fuzz_sales SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_sales.cpp
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus_sales
  LIBS kv_sales_reports kv_core_startup kv_core_filelist kv_core_kavoraini kv_core_codetable kv_core_messages
       kv_core_runtime kv_ui_msgbox kv_plat_testing kv_platform)
