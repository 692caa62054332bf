# The transfer windows and their installer.
kv_add_library(kv_transfer_qt QT
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/src/install.cpp
  PUBLIC_INCLUDES ${CMAKE_CURRENT_LIST_DIR}/include
  LIBS kv_transfer_views kv_transfer kv_core_frame kv_ui Qt6::Widgets)
