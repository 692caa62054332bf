# The printer object: the interface the printouts draw on, a recording
# printer for tests, and the Qt printers (CUPS and the PDF printer).
if(KV_QT)
  set(_uip ${CMAKE_CURRENT_LIST_DIR}/print)
  kv_add_library(kv_print QT
    SOURCES ${_uip}/recording.cpp ${_uip}/service.cpp ${_uip}/qtprinter.h
    PUBLIC_INCLUDES ${CMAKE_CURRENT_LIST_DIR}
    LIBS kv_platform kv_platform_qt Qt6::PrintSupport Qt6::Gui)
endif()
