# libscramble.so (one export, file2enc_dec) and the cipher core it shares
# with the staging tool.
find_library(KV_NETTLE_LIB nettle REQUIRED)
find_path(KV_NETTLE_INCLUDE nettle/des.h REQUIRED)

kv_add_library(scramble_core
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/src/cipher_des.cpp ${CMAKE_CURRENT_LIST_DIR}/src/cipher_file.cpp
  PUBLIC_INCLUDES ${CMAKE_CURRENT_LIST_DIR}/include
  INCLUDES ${KV_NETTLE_INCLUDE}
  LIBS kv_plat_base ${KV_NETTLE_LIB})

kv_add_plugin(scramble DEST .
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/src/export.cpp ${CMAKE_CURRENT_LIST_DIR}/src/request.cpp
  LIBS scramble_core kv_plat_base ${CMAKE_DL_LIBS})
# Only the export is visible; inline library templates stay local too.
target_link_options(scramble PRIVATE -Wl,--version-script=${CMAKE_CURRENT_LIST_DIR}/exports.map)
set_property(TARGET scramble APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/exports.map)
if(NOT KV_FUZZ)
  target_link_options(scramble PRIVATE -Wl,--no-undefined)
endif()
