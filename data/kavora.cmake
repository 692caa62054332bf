# kavora's INI set. kavora.ini, Kavrsys.ini and Meltsys.ini are settings (the
# program and the user change them in place); the definition set is shipped.
kv_stage_file(${CMAKE_CURRENT_LIST_DIR}/kavora.ini ${CMAKE_CURRENT_LIST_DIR}/Kavrsys.ini
              ${CMAKE_CURRENT_LIST_DIR}/Meltsys.ini
              DEST . CLASS settings)
kv_stage_file(${CMAKE_CURRENT_LIST_DIR}/Mes_Text.ini ${CMAKE_CURRENT_LIST_DIR}/Code.ini
              ${CMAKE_CURRENT_LIST_DIR}/DispPgm1.ini ${CMAKE_CURRENT_LIST_DIR}/DispSrv1.ini
              DEST . CLASS shipped)
# kavora's help page (Help > Contents opens it).
kv_stage_file(${CMAKE_CURRENT_LIST_DIR}/index.htm DEST . CLASS shipped)
# The sales window's help page.
kv_stage_file(${CMAKE_CURRENT_LIST_DIR}/salestop.htm DEST . CLASS shipped)
