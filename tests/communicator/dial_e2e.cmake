# The modem road and the wizard through the main window, over the real link
# library, the engine (real or a stand-in that reports the handed port), the
# scripted modem and the register simulator.
if(KV_QT)
  kv_add_gui_test(dial_e2e_gui_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/dial_e2e_gui_test.cpp
    INCLUDES ${CMAKE_CURRENT_LIST_DIR}
    LIBS kv_comm_qt kv_commdial_qt kv_modemsim kv_plat_testing)
  foreach(_dep mt_dll MeltrnRs MeltrnTm fake_engine_modem ecrsim stage_Communicator_MELTRIN_INI
      gen_Communicator_msgdat_message_dat gen_Communicator_charcnv1_dat gen_Communicator_charcnv2_dat
      gen_Communicator_charcnv3_dat gen_Communicator_cnvfiltb_dat gen_Communicator_cnvramtb_dat
      gen_Communicator_imagedat_wizard_bmp)
    if(TARGET ${_dep})
      add_dependencies(dial_e2e_gui_test ${_dep})
    endif()
  endforeach()
endif()
