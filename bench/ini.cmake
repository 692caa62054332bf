# INI profile reads: cache against re-parse, cold card-definition lookups.
kv_add_bench(ini_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/ini_bench.cpp LIBS kv_plat_testing kv_platform)
