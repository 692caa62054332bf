# The command wizard's picture: a readable XPM source, converted to the
# bitmap the wizard loads from Communicator/imagedat/ when the tree is built.
if(KV_QT)
  set(_kv_wiz ${CMAKE_CURRENT_LIST_DIR}/communicator/imagedat)
  kv_add_program(xpm2bmp QT NOSTAGE SOURCES ${_kv_wiz}/xpm2bmp.cpp LIBS Qt6::Gui)
  kv_stage_generated(OUTPUT Communicator/imagedat/wizard.bmp CLASS shipped
    COMMAND xpm2bmp ${_kv_wiz}/wizard.xpm ${KV_INSTALL_DIR}/Communicator/imagedat/wizard.bmp
    DEPENDS xpm2bmp ${_kv_wiz}/wizard.xpm)
endif()
