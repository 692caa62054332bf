# The picture library: its readers, the data file it writes and the export.
kv_add_unit_test(imgorax_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/imgorax_test.cpp
  INCLUDES ${PROJECT_SOURCE_DIR}/tests/support/pictures
  LIBS imgorax_core kv_logo_machineinfo kv_logo_logodata kv_plat_testing kv_platform
  ENV IMGORAX_SO=$<TARGET_FILE:imgorax>)
add_dependencies(imgorax_test imgorax)
