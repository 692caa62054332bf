# The includes themselves keep to the layers: every include edge between top
# folders of the product code (tools/include-edges over the build's
# compilation database) is one the committed list allows. This catches what
# the configure-time gate cannot see, an include by a relative path.
kv_add_script_test(include_edges
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/include-edges
          --db ${CMAKE_BINARY_DIR}/compile_commands.json
          --allowed ${CMAKE_CURRENT_LIST_DIR}/include_edges_allowed.txt)
# The check itself, over a small tree of its own: what it refuses and how.
kv_add_script_test(include_edges_tool
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/include_edges_test.py ${PROJECT_SOURCE_DIR}/tools/include-edges)
