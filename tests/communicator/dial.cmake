# Dialling, dial pad, speed dial, dial method, serial settings, about, wizard.
set(_d ${CMAKE_CURRENT_LIST_DIR})
kv_add_unit_test(dial_models_test
  SOURCES ${_d}/dial_telephone_test.cpp ${_d}/dial_windows_test.cpp
  INCLUDES ${_d}
  LIBS kv_commdial kv_commdial_settings kv_commdial_about kv_plat_testing)
kv_add_unit_test(dial_wizard_test
  SOURCES ${_d}/dial_wizard_test.cpp
  INCLUDES ${_d}
  LIBS kv_commdial_wizard kv_plat_testing)
kv_add_unit_test(dial_modem_road_test
  SOURCES ${_d}/dial_modem_road_test.cpp
  INCLUDES ${_d}
  LIBS kv_comm_program kv_commdial kv_modemsim kv_plat_testing)
if(TARGET mt_dll)
  add_dependencies(dial_modem_road_test mt_dll)
endif()
# The serial settings OK under a kill at each of its file steps (its own
# binary: it puts itself in front of the C library's file calls).
kv_add_unit_test(initial_commit_test
  SOURCES ${_d}/initial_commit_test.cpp
  INCLUDES ${_d}
  LIBS kv_commdial_settings kv_plat_testing ${CMAKE_DL_LIBS})
