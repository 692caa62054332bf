# Sales conversion: a 50,000-line PLU sales file to its CSV and both PLU
# reports, against reading it once and writing it twice.
kv_add_bench(sales_convert SOURCES ${CMAKE_CURRENT_LIST_DIR}/sales_convert.cpp
  LIBS kv_sales_core kv_core_filelist kv_core_kavoraini kv_core_codetable kv_core_messages kv_core_runtime
       kv_ui_msgbox kv_plat_testing kv_platform)
