kv_add_bench(engine_conversion SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/engine_conversion.cpp LIBS engine_conv kv_plat_testing kv_plat_base)
