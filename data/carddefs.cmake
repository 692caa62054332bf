# The card definition set: fields, options, card texts and links (the display
# definitions, DispPgm1.ini, are staged with kavora's INI set).
kv_stage_file(${CMAKE_CURRENT_LIST_DIR}/Ctrldata1.ini ${CMAKE_CURRENT_LIST_DIR}/BitTbl.ini
              ${CMAKE_CURRENT_LIST_DIR}/PGM_Text1.ini ${CMAKE_CURRENT_LIST_DIR}/SRV_Text.ini
              ${CMAKE_CURRENT_LIST_DIR}/LINKING.INI
              DEST . CLASS shipped)
