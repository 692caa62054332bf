# QUASTRAN over a 50,000-record table and the cipher over 10 MB, each against cp.
kv_add_bench(bench_scramble_quastran
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/scramble_quastran/bench.cpp
  LIBS kv_test_runproc)
if(TARGET bench_scramble_quastran)
  target_compile_definitions(bench_scramble_quastran PRIVATE
    QUASTRAN="$<TARGET_FILE:quastran>" CALL_FILE2ENC_DEC="$<TARGET_FILE:call_file2enc_dec>"
    LIBSCRAMBLE="$<TARGET_FILE:scramble>")
  add_dependencies(bench_scramble_quastran quastran call_file2enc_dec scramble)
endif()
