# The modem port travelling with the run message to the engine.
if(KV_QT)
  kv_add_unit_test(link_modem_handoff_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/modem_handoff_test.cpp
    LIBS kv_platform kv_plat_testing
    ENV "FAKE_ENGINE_MODEM=${KV_TOOL_DIR}/fake_engine_modem")
  add_dependencies(link_modem_handoff_test fake_engine_modem mt_dll MeltrnTm)
endif()
