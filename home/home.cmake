# The home card, the tax card and their boxes, and their installer.
kv_add_library(kv_home QT
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/src/install.cpp
  PUBLIC_INCLUDES ${CMAKE_CURRENT_LIST_DIR}/include
  LIBS kv_core_app kv_ui Qt6::Widgets)
