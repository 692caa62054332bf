# Message-box service and beep hook, no Qt. Include as "msgbox/msgbox.h";
# the Qt service lives in kv_ui.
kv_add_library(kv_ui_msgbox
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/msgbox/msgbox.cpp
  PUBLIC_INCLUDES ${CMAKE_CURRENT_LIST_DIR})
