# The windows that show a report set, in a running kavora installation.
if(COMMAND kv_add_app_test)
  kv_add_app_test(sales_windows_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/views/views_test.cpp
    INCLUDES ${PROJECT_SOURCE_DIR}/sales/qt/windows/src
    LIBS kv_sales_ui kv_sales_core kv_core_kavoraini kv_core_messages kv_core_runtime Qt6::Charts
         kv_print_qt kv_core_print_windows kv_test_pdfwords)
endif()
# The result list after a real upload through the sales window.
if(COMMAND kv_add_app_test)
  kv_add_app_test(sales_afterupload_app_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/views/afterupload_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ui/sales_app.h
    INCLUDES ${CMAKE_CURRENT_LIST_DIR}/ui LIBS kv_sales_ui kv_sales_core)
endif()
