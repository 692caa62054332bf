# The factory data set (the MRS store): the PC data files and descriptors a
# new data set starts from, enciphered into MRS/ by scramble_stage.
file(GLOB _kv_mrs_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/mrs/*)
foreach(_src IN LISTS _kv_mrs_files)
  get_filename_component(_name "${_src}" NAME)
  string(TOLOWER "${_name}" _lower)
  kv_stage_generated(OUTPUT MRS/${_lower} CLASS shipped
    COMMAND $<TARGET_FILE:scramble_stage> --key-file ${CMAKE_CURRENT_LIST_DIR}/scramble.key
            --out ${KV_INSTALL_DIR}/MRS "${_src}"
    DEPENDS "${_src}" ${CMAKE_CURRENT_LIST_DIR}/scramble.key scramble_stage)
endforeach()
