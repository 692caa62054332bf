# The printer object the printouts draw on, the process-wide printer service
# and a recording printer for tests, without Qt (Qt-free libraries such as
# the sales reports' core draw on it), and the Qt printers (CUPS and the PDF
# printer) that a program installs as that service.
set(_uip ${CMAKE_CURRENT_LIST_DIR}/print)
kv_add_library(kv_print
  SOURCES ${_uip}/printers.cpp ${_uip}/recording.cpp ${_uip}/printer.h ${_uip}/recording.h
  PUBLIC_INCLUDES ${CMAKE_CURRENT_LIST_DIR})
kv_add_library(kv_print_qt QT
  SOURCES ${_uip}/service.cpp ${_uip}/qtprinter.h
  PUBLIC_INCLUDES ${CMAKE_CURRENT_LIST_DIR}
  LIBS kv_print kv_ui_msgbox kv_platform kv_platform_qt Qt6::PrintSupport Qt6::Gui)
