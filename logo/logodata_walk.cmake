# The logo-data-file walk, until it joins kv_logodata.
kv_add_library(kv_logodata_walk
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/logodata/src/datafile.cpp
  PUBLIC_INCLUDES ${CMAKE_CURRENT_LIST_DIR}/logodata/include)
