# kavora in process over a copy of the staged installation: the real
# communication program, engine, converter, cipher library and logo maker
# against the register simulator on a pseudo-terminal.
if(COMMAND kv_add_app_test)
  kv_add_app_test(transfer_road_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/road_test.cpp TIMEOUT 1200)
  if(TARGET transfer_road_test)
    set_property(TEST transfer_road_test APPEND PROPERTY LABELS e2e)
    # One road runs several real processes against the simulator: on a busy
    # machine it can take longer than Qt Test's own five minutes a function.
    # The bound is only against a hang.
    set_property(TEST transfer_road_test APPEND PROPERTY ENVIRONMENT QTEST_FUNCTION_TIMEOUT=1100000)
    target_compile_definitions(transfer_road_test PRIVATE KV_FAKE_GLYPHEX="$<TARGET_FILE:fake_glyphex>")
    add_dependencies(transfer_road_test fake_glyphex)
    foreach(_dep quastran communicator mt_dll MeltrnRs MeltrnTm ecrsim glyphex imgorax scramble vestro cardprobe)
      if(TARGET ${_dep})
        add_dependencies(transfer_road_test ${_dep})
      endif()
    endforeach()
  endif()
endif()
