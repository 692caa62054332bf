kv_add_unit_test(scramble_cipher_core_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/cipher_core_test.cpp
  LIBS scramble_core kv_plat_testing kv_platform)

# Loads a library by absolute path, calls file2enc_dec in a folder, prints the result.
kv_add_program(call_file2enc_dec NOSTAGE SOURCES ${CMAKE_CURRENT_LIST_DIR}/call_file2enc_dec.cpp
  LIBS kv_plat_base)

kv_add_unit_test(scramble_request_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/request_test.cpp ${CMAKE_SOURCE_DIR}/scramble/src/request.cpp
  LIBS scramble_core kv_plat_testing kv_platform kv_test_runproc)
# The request also runs in a forked child, to be stopped at each file step.
target_include_directories(scramble_request_test PRIVATE ${CMAKE_SOURCE_DIR}/scramble/src)
target_compile_definitions(scramble_request_test PRIVATE
  CALL_FILE2ENC_DEC="$<TARGET_FILE:call_file2enc_dec>" LIBSCRAMBLE="$<TARGET_FILE:scramble>")
add_dependencies(scramble_request_test call_file2enc_dec scramble)

kv_add_unit_test(scramble_staged_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/staged_test.cpp
  LIBS kv_plat_testing kv_platform kv_test_runproc)
target_compile_definitions(scramble_staged_test PRIVATE CALL_FILE2ENC_DEC="$<TARGET_FILE:call_file2enc_dec>")
add_dependencies(scramble_staged_test call_file2enc_dec scramble stage___Meltsys_ini)
