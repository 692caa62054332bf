# INI documents under libFuzzer.
kv_add_fuzzer(fuzz_ini SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_ini.cpp LIBS kv_plat_base
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus_ini)
