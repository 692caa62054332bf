# The five conversion table files, generated from their readable source into
# the communication program's folder.
set(_kv_tables_src ${CMAKE_CURRENT_SOURCE_DIR}/tables/k517v-tables.ini)
set(_kv_tables_gen ${CMAKE_CURRENT_SOURCE_DIR}/tables/gen_tables.py)
foreach(_kv_table charcnv1.dat charcnv2.dat charcnv3.dat cnvfiltb.dat cnvramtb.dat)
  kv_stage_generated(OUTPUT Communicator/${_kv_table} CLASS shipped
    COMMAND ${Python3_EXECUTABLE} ${_kv_tables_gen} --source ${_kv_tables_src}
            --out ${KV_INSTALL_DIR}/Communicator --only ${_kv_table}
    DEPENDS ${_kv_tables_src} ${_kv_tables_gen})
endforeach()
