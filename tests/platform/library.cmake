# plat::Library (dlopen by absolute path) against a small probe library.
add_library(kv_probe_lib MODULE ${CMAKE_CURRENT_LIST_DIR}/library/probe.cpp)
set_target_properties(kv_probe_lib PROPERTIES OUTPUT_NAME probe PREFIX lib
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/probe)
kv_add_unit_test(platform_library_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/library/library_test.cpp
  LIBS kv_plat_testing kv_platform)
target_compile_definitions(platform_library_test PRIVATE PROBE_LIB="$<TARGET_FILE:kv_probe_lib>")
add_dependencies(platform_library_test kv_probe_lib)
