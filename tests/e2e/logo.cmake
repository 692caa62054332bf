# The logo road: glyphex as kavora's child, vestro through the communicator
# to the register simulator.
kv_add_script_test(logo_e2e QT COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/logo_e2e.sh LABELS e2e TIMEOUT 600)
