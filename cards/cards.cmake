# The card editor's windows and their installer.
kv_add_library(kv_cards QT
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/src/install.cpp
  PUBLIC_INCLUDES ${CMAKE_CURRENT_LIST_DIR}/include
  LIBS kv_core_app kv_ui Qt6::Widgets)
