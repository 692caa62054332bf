# Command files through the engine's run handler in-process (no port), and
# what the register sends through the conversion tables (the table
# converter's receive road, the engine's conversion to text form). Seeds:
# the ecr fixtures' command files and register files.
kv_add_fuzzer(fuzz_cmdfile SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_cmdfile.cpp
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus_cmdfile
  LIBS engine_exchange kv_plat_testing kv_platform)
kv_add_fuzzer(fuzz_received SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_received.cpp
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus_received
  LIBS quastran_core engine_conv kv_plat_testing kv_platform)
