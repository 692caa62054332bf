# Stored report sets: the date tree over three years of sets, against a
# plain recursive listing of the same folder.
kv_add_bench(sales_tree SOURCES ${CMAKE_CURRENT_LIST_DIR}/sales_tree.cpp
  LIBS kv_sales_reports kv_core_kavoraini kv_core_messages kv_core_runtime kv_ui_msgbox kv_vb kv_plat_testing kv_platform)
