kv_add_unit_test(logodata_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/logodata_test.cpp LIBS kv_logodata)
