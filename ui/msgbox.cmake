# The window services without Qt: message boxes and the beep hook, file
# dialogs, documents, clipboard. Include as "msgbox/msgbox.h",
# "filedlg/filedlg.h", "docopen/docopen.h", "clipboard/clipboard.h";
# the Qt services live in kv_ui.
kv_add_library(kv_ui_msgbox
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/msgbox/msgbox.cpp ${CMAKE_CURRENT_LIST_DIR}/filedlg/filedlg.cpp
          ${CMAKE_CURRENT_LIST_DIR}/docopen/docopen.cpp ${CMAKE_CURRENT_LIST_DIR}/clipboard/clipboard.cpp
  PUBLIC_INCLUDES ${CMAKE_CURRENT_LIST_DIR})
