# The engine's serial line, link protocol, transfer commands and executor
# (no Qt), and the runner that puts them behind the engine process.
set(_el ${CMAKE_CURRENT_LIST_DIR}/link)
kv_add_library(engine_link
  SOURCES ${_el}/cells_if.cpp ${_el}/line_port.cpp ${_el}/line.cpp ${_el}/protocol.cpp ${_el}/cmdfile.cpp
          ${_el}/translog.cpp ${_el}/executor.cpp ${_el}/datafiles.cpp ${_el}/othercmds.cpp ${_el}/logo.cpp
  PUBLIC_INCLUDES ${CMAKE_CURRENT_LIST_DIR}
  LIBS engine_conv engine_results kv_link_cells kv_platform)
kv_add_library(engine_link_runner SOURCES ${_el}/runner.cpp
  PUBLIC_INCLUDES ${CMAKE_CURRENT_LIST_DIR} LIBS engine_link engine_shell_core)
