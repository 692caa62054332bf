# The cipher library's request file and key, its stores, and the enciphered
# INI set in INI/ (made from the plain definition files here by scramble_stage).
kv_stage_file(${CMAKE_CURRENT_LIST_DIR}/scramble.ini DEST . CLASS settings)
kv_stage_file(${CMAKE_CURRENT_LIST_DIR}/scramble.key DEST . CLASS shipped MODE 0600)
kv_stage_folder(CUR MRS INI)

# Whatever of the nine files exist (names compared without regard to case).
set(_kv_ini_set bittbl.ini code.ini ctrldata1.ini disppgm1.ini machine.ini
    mes_text.ini kavora.ini pgm_text1.ini k517v.ini)
file(GLOB _kv_data_inis CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.ini ${CMAKE_CURRENT_LIST_DIR}/*.INI)
foreach(_src IN LISTS _kv_data_inis)
  get_filename_component(_name "${_src}" NAME)
  string(TOLOWER "${_name}" _lower)
  list(FIND _kv_ini_set "${_lower}" _at)
  if(_at LESS 0 OR NOT EXISTS "${_src}")
    continue()
  endif()
  # After an exit INI/kavora.ini is the user's only copy of the settings.
  if(_lower STREQUAL "kavora.ini")
    set(_class settings)
  else()
    set(_class shipped)
  endif()
  kv_stage_generated(OUTPUT INI/${_lower} CLASS ${_class}
    COMMAND $<TARGET_FILE:scramble_stage> --key-file ${CMAKE_CURRENT_LIST_DIR}/scramble.key
            --out ${KV_INSTALL_DIR}/INI "${_src}"
    DEPENDS "${_src}" ${CMAKE_CURRENT_LIST_DIR}/scramble.key scramble_stage)
endforeach()
