# The home card, the tax card and their boxes, and their installer.
set(_kv_home ${CMAKE_CURRENT_LIST_DIR}/src)
kv_add_library(kv_home QT
  SOURCES ${_kv_home}/install.cpp ${_kv_home}/winparts.cpp ${_kv_home}/boxes.cpp ${_kv_home}/startform.cpp
          ${_kv_home}/taxform.cpp ${_kv_home}/loadfixtax.cpp
  PUBLIC_INCLUDES ${CMAKE_CURRENT_LIST_DIR}/include
  LIBS kv_home_tax kv_home_logic kv_core_frame kv_core_print kv_core_print_windows kv_core_carddata_qt kv_core_carddata kv_core_cardlist
       kv_core_filelist kv_core_kavoraini kv_core_messages kv_ui Qt6::Widgets)
if(TARGET kv_home)
  set_target_properties(kv_home PROPERTIES AUTOMOC ON)
endif()
