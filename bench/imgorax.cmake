# The picture library on a large picture against a plain read of the same file.
kv_add_bench(imgorax_convert SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/imgorax_convert.cpp
  LIBS imgorax_core kv_logo_machineinfo kv_plat_base)
