# kavora in process with the real sales windows and the fake communication
# program: the sales window, its settings, uploads and their outcomes.
if(COMMAND kv_add_app_test)
  foreach(_t salesform upload)
    kv_add_app_test(sales_${_t}_app_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui/${_t}_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/ui/sales_app.h
      INCLUDES ${CMAKE_CURRENT_LIST_DIR}/ui LIBS kv_sales_ui kv_sales_core)
  endforeach()
endif()

# The whole road once per sales model, side by side: the real communication
# program, link library and engine against the register simulator.
if(COMMAND kv_add_app_test)
  foreach(_m RQ-K716U TW-M880V RQ-K516U)
    string(TOLOWER ${_m} _n)
    string(REPLACE "-" "_" _n ${_n})
    kv_add_app_test(sales_chain_e2e_${_n} SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui/chain_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/ui/sales_app.h
      INCLUDES ${CMAKE_CURRENT_LIST_DIR}/ui LIBS kv_sales_ui kv_sales_core TIMEOUT 300)
    if(TARGET sales_chain_e2e_${_n})
      target_compile_definitions(sales_chain_e2e_${_n} PRIVATE KV_SALES_MODEL="${_m}")
      set_property(TEST sales_chain_e2e_${_n} APPEND PROPERTY LABELS e2e)
      foreach(_dep communicator mt_dll MeltrnRs MeltrnTm ecrsim stage_Communicator_MELTRIN_INI
          gen_Communicator_msgdat_message_dat gen_Communicator_charcnv1_dat gen_Communicator_charcnv2_dat
          gen_Communicator_charcnv3_dat gen_Communicator_cnvfiltb_dat gen_Communicator_cnvramtb_dat)
        if(TARGET ${_dep})
          add_dependencies(sales_chain_e2e_${_n} ${_dep})
        endif()
      endforeach()
    endif()
  endforeach()
endif()

# kavora /s of the staged installation with a sales model enciphered as the
# README says, against the register simulator.
if(KV_QT)
  kv_add_script_test(sales_staged_e2e COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/staged_e2e.sh
    LABELS e2e TIMEOUT 240)
endif()
