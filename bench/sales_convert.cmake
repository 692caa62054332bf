# Sales conversion: a 50,000-line PLU sales file to its CSV and both PLU
# reports, against reading it once and writing it twice; the whole upload of
# the largest set into its reports, against reading it once and writing what
# it makes once.
kv_add_bench(sales_convert SOURCES ${CMAKE_CURRENT_LIST_DIR}/sales_convert.cpp
  LIBS kv_sales_reports kv_core_filelist kv_core_kavoraini kv_core_codetable kv_core_messages kv_core_runtime
       kv_ui_msgbox kv_plat_testing kv_platform)
if(TARGET sales_convert)
  target_compile_definitions(sales_convert PRIVATE KV_SALES_FIXTURE="${PROJECT_SOURCE_DIR}/tests/fixtures/sales/rq-k716u/dat")
endif()
