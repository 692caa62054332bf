# QUASTRAN: the table converter (no window), installed in KAVORA01/.
kv_add_library(quastran_core
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/src/cnv_sub.cpp ${CMAKE_CURRENT_LIST_DIR}/src/cnv_main.cpp
          ${CMAKE_CURRENT_LIST_DIR}/src/mt_to_kv.cpp ${CMAKE_CURRENT_LIST_DIR}/src/kv_to_mt.cpp
  PUBLIC_INCLUDES ${CMAKE_CURRENT_LIST_DIR}/src
  LIBS kv_plat_base kv_vb)

kv_add_program(quastran DEST KAVORA01 OUTPUT_NAME QUASTRAN
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/src/main.cpp
  LIBS quastran_core kv_platform)
