# kavora through a wrapper script as its communication program, and killed
# in the middle of an exchange.
kv_add_script_test(kavora_wrapped_e2e QT COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/kavora_wrapped.sh
  LABELS e2e TIMEOUT 300)
