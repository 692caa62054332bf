# The engine receiving a large PLU file from ecrsim: line time and CPU per byte.
kv_add_bench(engine_receive SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine_receive.cpp LIBS engine_exchange kv_plat_testing kv_platform)
if(TARGET engine_receive AND TARGET ecrsim)
  add_dependencies(engine_receive ecrsim)
endif()
