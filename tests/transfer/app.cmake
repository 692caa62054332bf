# kavora in process with its real transfer windows, the fake communication
# program and the fake logo maker.
if(COMMAND kv_add_app_test)
  kv_add_app_test(transfer_app_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/app_transfer_test.cpp)
  if(TARGET transfer_app_test)
    target_compile_definitions(transfer_app_test PRIVATE KV_FAKE_GLYPHEX="$<TARGET_FILE:fake_glyphex>"
      KV_TAILECHO="$<TARGET_FILE:tailecho>")
    add_dependencies(transfer_app_test fake_glyphex tailecho)
  endif()
endif()
