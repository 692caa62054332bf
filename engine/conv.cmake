# The conversion engine and its table loaders: no Qt, no shared memory.
kv_add_library(engine_conv
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/conv/hexdigits.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/conv/convfile.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/conv/convtables.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/conv/conversion.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/conv/fieldconv.cpp
  LIBS kv_plat_base
  PUBLIC_INCLUDES ${CMAKE_CURRENT_SOURCE_DIR})
