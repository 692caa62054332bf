# The communication program's settings file and message catalogue.
kv_stage_file(${CMAKE_CURRENT_LIST_DIR}/communicator/MELTRIN.INI DEST Communicator CLASS settings)
kv_stage_generated(OUTPUT Communicator/msgdat/message.dat CLASS shipped
  COMMAND msgdat ${CMAKE_CURRENT_LIST_DIR}/communicator/msgdat/messages.txt
          ${KV_INSTALL_DIR}/Communicator/msgdat/message.dat
  DEPENDS msgdat ${CMAKE_CURRENT_LIST_DIR}/communicator/msgdat/messages.txt)
