# Paths, files, wildcards, atomic replacement, settings.
kv_add_unit_test(files_paths_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/files_paths_test.cpp
  LIBS kv_plat_testing kv_platform)
kv_add_unit_test(files_fs_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/files_fs_test.cpp
  LIBS kv_plat_testing kv_platform)
kv_add_script_test(files_mustshow COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/files_mustshow.sh)
kv_add_unit_test(exclusive_file_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/exclusive_file_test.cpp
  LIBS kv_plat_testing kv_platform)
