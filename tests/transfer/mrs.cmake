# The factory data set converts to the register's form and back unchanged.
kv_add_script_test(transfer_mrs_roundtrip
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/mrs_roundtrip_test.py
          $<TARGET_FILE:meltrn_convert> ${KV_INSTALL_DIR}/Communicator ${PROJECT_SOURCE_DIR}/data/mrs
          ${PROJECT_SOURCE_DIR}/tools/ecrsim/memory)
