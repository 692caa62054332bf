# The grid view: loading a 10,000-row PLU report (read, fill with the
# per-record event pass, fit the rows) against filling the same texts into
# the same grid without fitting or event passes.
kv_add_bench(sales_grid QT SOURCES ${CMAKE_CURRENT_LIST_DIR}/sales_grid.cpp
  LIBS kv_sales_windows kv_sales_reports kv_core_frame kv_core_kavoraini kv_core_messages kv_core_runtime kv_ui kv_plat_testing
       kv_platform Qt6::Widgets)
