# The logo maker's logic without a screen: numbers, layouts, machine files,
# work files and the job driver.
kv_add_unit_test(logo_logic_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/logic_test.cpp
  INCLUDES ${CMAKE_CURRENT_LIST_DIR}
  LIBS kv_logo_core kv_plat_testing kv_platform)
# The text read at the start deciphers through the real cipher library.
if(TARGET scramble)
  add_dependencies(logo_logic_test scramble)
endif()
