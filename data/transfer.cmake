# The hand cursor of kavora's link labels (P\hand.ico): a readable XPM
# source, converted to an icon when the tree is built.
if(KV_QT)
  set(_kv_hand ${CMAKE_CURRENT_LIST_DIR}/transfer)
  kv_add_program(xpm2ico QT NOSTAGE SOURCES ${_kv_hand}/xpm2ico.cpp LIBS Qt6::Gui)
  kv_stage_generated(OUTPUT hand.ico CLASS shipped
    COMMAND xpm2ico ${_kv_hand}/hand.xpm ${KV_INSTALL_DIR}/hand.ico
    DEPENDS xpm2ico ${_kv_hand}/hand.xpm)
endif()
