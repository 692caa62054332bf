# The logo maker's files: its settings, the machine-information files, the
# sender's settings, help pages and the sample pictures of P\logo\.
kv_stage_file(${CMAKE_CURRENT_LIST_DIR}/logo/glyphex.ini ${CMAKE_CURRENT_LIST_DIR}/logo/vestro.ini
              DEST . CLASS settings)
kv_stage_file(${CMAKE_CURRENT_LIST_DIR}/logo/LogoK517V.ini ${CMAKE_CURRENT_LIST_DIR}/logo/LogoM880V.ini
              ${CMAKE_CURRENT_LIST_DIR}/logo/E_M_RQ-K517V.htm ${CMAKE_CURRENT_LIST_DIR}/logo/E_M_TW-M880V.htm
              DEST . CLASS shipped)
kv_stage_folder(logo)
set(_kv_logo_gen ${CMAKE_CURRENT_SOURCE_DIR}/logo/gen_samples.py)
foreach(_kv_sample shoplogo.bmp wide.pcx)
  kv_stage_generated(OUTPUT logo/${_kv_sample} CLASS shipped
    COMMAND ${Python3_EXECUTABLE} ${_kv_logo_gen} --out ${KV_INSTALL_DIR}/logo --only ${_kv_sample}
    DEPENDS ${_kv_logo_gen})
endforeach()
