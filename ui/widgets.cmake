# The Qt adaptors every window shares: twips, placement, grid, combo, text
# box, label, line, check box, option button, control arrays, spin buddy,
# paste filter, form host, plain text, key preview, the link and busy cursors,
# the form kit (window shell, placement, fonts, menus, Tag) and the Qt
# services (message boxes, file dialogs, documents, clipboard, printers, the
# scripts that answer them in end-to-end runs, and their installer).
if(KV_QT)
  set(_ui ${CMAKE_CURRENT_LIST_DIR})
  kv_add_library(kv_ui QT
    SOURCES ${_ui}/keys/keys.cpp ${_ui}/plaintext/plaintext.cpp ${_ui}/twips/twips.cpp
            ${_ui}/msgbox/qt_msgbox.cpp ${_ui}/msgbox/qt_msgbox.h
            ${_ui}/nopaste/nopaste.cpp ${_ui}/nopaste/nopaste.h
            ${_ui}/vbcombo/vbcombo.cpp ${_ui}/vbcombo/vbcombo.h
            ${_ui}/vbtextbox/vbtextbox.cpp ${_ui}/vbtextbox/vbtextbox.h
            ${_ui}/spinbuddy/spinbuddy.cpp ${_ui}/spinbuddy/spinbuddy.h
            ${_ui}/flexgrid/flexgrid.cpp ${_ui}/flexgrid/flexgrid.h
            ${_ui}/formhost/formhost.cpp ${_ui}/formhost/formhost.h
            ${_ui}/placement/placement.cpp
            ${_ui}/vblabel/vblabel.cpp ${_ui}/vblabel/vblabel.h
            ${_ui}/vbline/vbline.cpp ${_ui}/vbline/vbline.h
            ${_ui}/vbcheckbox/vbcheckbox.cpp ${_ui}/vbcheckbox/vbcheckbox.h
            ${_ui}/vboptionbutton/vboptionbutton.cpp ${_ui}/vboptionbutton/vboptionbutton.h
            ${_ui}/ctlarray/ctlarray.cpp
            ${_ui}/filedlg/qt_filedlg.cpp ${_ui}/docopen/qt_docopen.cpp ${_ui}/docopen/helpwindow.cpp ${_ui}/docopen/helpwindow.h
            ${_ui}/clipboard/qt_clipboard.cpp
            ${_ui}/uiscript/uiscript.cpp ${_ui}/uiscript/uiscript.h
            ${_ui}/colordlg/colordlg.cpp ${_ui}/colordlg/colordlg.h
            ${_ui}/cursor/cursor.cpp ${_ui}/cursor/cursor.h
            ${_ui}/form/form.cpp ${_ui}/form/form.h ${_ui}/form/design.cpp ${_ui}/form/design.h
            ${_ui}/form/dialogkeys.cpp ${_ui}/form/dialogkeys.h
            ${_ui}/form/focusstyle.cpp ${_ui}/form/focusstyle.h
            ${_ui}/services/qt_services.cpp ${_ui}/services/qt_services.h
    PUBLIC_INCLUDES ${_ui}
    LIBS kv_ui_msgbox kv_vb kv_platform_qt kv_print_qt Qt6::Widgets)
  set_target_properties(kv_ui PROPERTIES AUTOMOC ON)
endif()
