# The engine's serial line, link protocol, transfer commands and executor
# (no Qt).
set(_et ${CMAKE_CURRENT_LIST_DIR}/exchange)
kv_add_library(engine_exchange
  SOURCES ${_et}/cells_if.cpp ${_et}/line_port.cpp ${_et}/line.cpp ${_et}/protocol.cpp ${_et}/cmdfile.cpp
          ${_et}/translog.cpp ${_et}/executor.cpp ${_et}/datafiles.cpp ${_et}/othercmds.cpp ${_et}/logo.cpp
  PUBLIC_INCLUDES ${CMAKE_CURRENT_LIST_DIR}
  LIBS engine_conv engine_results kv_link_cells kv_platform)
