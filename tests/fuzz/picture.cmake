# The picture library's readers under libFuzzer.
kv_add_fuzzer(fuzz_picture SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_picture.cpp LIBS imgorax_core kv_plat_base
  SECONDS 30)
