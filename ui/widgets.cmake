# The Qt adaptors every window shares: twips, grid, combo, text box, spin
# buddy, paste filter, form host, plain text, the Qt message boxes.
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
    PUBLIC_INCLUDES ${_ui}
    LIBS kv_ui_msgbox kv_vb kv_platform_qt Qt6::Widgets)
  set_target_properties(kv_ui PROPERTIES AUTOMOC ON)
endif()
