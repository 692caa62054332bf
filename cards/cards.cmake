# The card editor's windows and their installer.
kv_add_library(kv_cards QT
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/src/install.cpp ${CMAKE_CURRENT_LIST_DIR}/src/card_window.cpp
          ${CMAKE_CURRENT_LIST_DIR}/src/list_grid.cpp ${CMAKE_CURRENT_LIST_DIR}/src/edit_menu.cpp
          ${CMAKE_CURRENT_LIST_DIR}/src/entry_check.cpp ${CMAKE_CURRENT_LIST_DIR}/src/text_entry.cpp
          ${CMAKE_CURRENT_LIST_DIR}/src/combo_events.cpp ${CMAKE_CURRENT_LIST_DIR}/src/spin_events.cpp
          ${CMAKE_CURRENT_LIST_DIR}/src/card_printable.cpp ${CMAKE_CURRENT_LIST_DIR}/src/card_collection.cpp
          ${CMAKE_CURRENT_LIST_DIR}/src/card_layout.cpp ${CMAKE_CURRENT_LIST_DIR}/src/card_menus.cpp
          ${CMAKE_CURRENT_LIST_DIR}/include/cards/card_window.h ${CMAKE_CURRENT_LIST_DIR}/include/cards/card_collection.h
          ${CMAKE_CURRENT_LIST_DIR}/include/cards/card_layout.h ${CMAKE_CURRENT_LIST_DIR}/include/cards/card_list_page.h
          ${CMAKE_CURRENT_LIST_DIR}/include/cards/card_entries.h ${CMAKE_CURRENT_LIST_DIR}/include/cards/card_menus.h
  PUBLIC_INCLUDES ${CMAKE_CURRENT_LIST_DIR}/include
  LIBS kv_cards_core kv_core_carddata_qt kv_core_frame kv_core_print_windows kv_ui Qt6::Widgets)
if(TARGET kv_cards)
  set_target_properties(kv_cards PROPERTIES AUTOMOC ON)
endif()
