# Value helpers (Val, CInt, Format, Hex, ...), no Qt. Include as "vb/vb.h"
# (or "ui/vb/vb.h").
kv_add_library(kv_vb
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/vb/number.cpp ${CMAKE_CURRENT_LIST_DIR}/vb/format.cpp
          ${CMAKE_CURRENT_LIST_DIR}/vb/text.cpp
  PUBLIC_INCLUDES ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}
  LIBS kv_platform)
