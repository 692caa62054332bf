# Model sheets that travel with the definition set (enciphered with it in INI/);
# no program reads them.
kv_stage_file(${CMAKE_CURRENT_LIST_DIR}/Machine.ini ${CMAKE_CURRENT_LIST_DIR}/K517V.ini
              DEST . CLASS shipped)
