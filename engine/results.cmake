# Result codes of a transfer: shared by the engine and its tests.
kv_add_library(engine_results SOURCES ${CMAKE_CURRENT_LIST_DIR}/results/results.cpp
  PUBLIC_INCLUDES ${CMAKE_CURRENT_LIST_DIR}
  LIBS kv_link_cells)
