# The transfer windows, offscreen, over a scratch installation C:\KAV\ with
# the test doubles of the communication program.
if(KV_QT)
  kv_add_gui_test(transfer_windows_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/windows_test.cpp
    INCLUDES ${CMAKE_SOURCE_DIR}/tests/support/appfixture
    LIBS kv_transfer_views kv_transfer kv_core_frame kv_plat_testing kv_ui kv_platform)
  target_compile_definitions(transfer_windows_test PRIVATE
    KV_FAKE_COMMUNICATOR="$<TARGET_FILE:fake_communicator>" KV_STUB_SCRAMBLE="$<TARGET_FILE:kv_stub_scramble>"
    KV_MESSAGE_DAT="${KV_INSTALL_DIR}/Communicator/msgdat/message.dat")
  add_dependencies(transfer_windows_test fake_communicator kv_stub_scramble)
  if(TARGET gen_Communicator_msgdat_message_dat)
    add_dependencies(transfer_windows_test gen_Communicator_msgdat_message_dat)
  endif()
endif()
