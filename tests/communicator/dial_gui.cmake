# The windows of the modem road, serial settings, about and the wizard,
# driven offscreen; the modem ones over the real link library and a
# scripted modem.
if(KV_QT)
  kv_add_gui_test(dial_windows_gui_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/dial_windows_gui_test.cpp
    INCLUDES ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_SOURCE_DIR}/tests/support/appfixture
    LIBS kv_commdial_qt kv_modemsim kv_plat_testing)
  add_dependencies(dial_windows_gui_test mt_dll gen_Communicator_imagedat_wizard_bmp)
endif()
