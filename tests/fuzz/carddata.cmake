# The open card's data-file readers and writers and its definition parsers under libFuzzer.
kv_add_fuzzer(fuzz_carddata SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_carddata.cpp
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus_carddata
  LIBS kv_core_carddata kv_core_filelist kv_core_cardlist kv_core_codetable kv_core_kavoraini kv_core_messages
       kv_core_runtime kv_ui_msgbox kv_vb kv_plat_testing kv_platform)
