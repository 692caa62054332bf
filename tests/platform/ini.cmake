# INI profile files and regional settings.
kv_add_unit_test(ini_document_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ini_document_test.cpp
  LIBS kv_platform)
kv_add_unit_test(ini_profile_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ini_profile_test.cpp
  LIBS kv_plat_testing kv_platform)
kv_add_script_test(ini_mustshow COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/ini_mustshow.sh)
kv_add_script_test(platform_settings_sample COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/settings_sample.sh)
