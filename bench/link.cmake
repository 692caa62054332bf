# Shared cell access against an in-process mutex baseline.
kv_add_bench(link_cells QT SOURCES ${CMAKE_CURRENT_LIST_DIR}/link_cells.cpp LIBS kv_link_cells kv_plat_testing kv_platform)
if(TARGET link_cells)
  add_dependencies(link_cells MeltrnTm)
endif()
