# glyphex's windows in process: start and mode words, the second copy refused,
# the machine list, the conversion window, the image message box and whole jobs
# with the fake and the real picture library and a fake sender.
kv_add_gui_test(glyphex_app_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/glyphex_app_test.cpp
  INCLUDES ${PROJECT_SOURCE_DIR}/tests/support/pictures ${CMAKE_SOURCE_DIR}/tests/support/appfixture
  LIBS kv_logo kv_ui kv_plat_testing kv_platform
  ENV FAKE_IMGORAX_SO=$<TARGET_FILE:fake_imgorax> FAKE_VESTRO_EXE=$<TARGET_FILE:fake_vestro>
      IMGORAX_SO=$<TARGET_FILE:imgorax>)
if(TARGET glyphex_app_test)
  add_dependencies(glyphex_app_test fake_imgorax fake_vestro imgorax glyphex scramble platcli)
endif()
