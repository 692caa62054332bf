# The card editor window on the real program (AppFixture, offscreen).
if(COMMAND kv_add_app_test)
  kv_add_app_test(cards_window_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/window/card_window_test.cpp
    LIBS kv_cards kv_cards_core)
  kv_add_app_test(cards_entry_check_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/window/entry_check_test.cpp
    LIBS kv_cards kv_cards_core)
  kv_add_app_test(cards_text_entry_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/window/text_entry_test.cpp
    LIBS kv_cards kv_cards_core)
  kv_add_app_test(cards_combo_events_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/window/combo_events_test.cpp
    LIBS kv_cards kv_cards_core)
  kv_add_app_test(cards_spin_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/window/spin_test.cpp
    LIBS kv_cards kv_cards_core)
  kv_add_app_test(cards_list_card_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/window/list_card_test.cpp
    LIBS kv_cards kv_cards_core)
endif()
if(COMMAND kv_add_app_test)
  kv_add_app_test(cards_editor_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/window/card_editor_test.cpp
    LIBS kv_cards kv_cards_core)
endif()
