# defcheck over the shipped set, and over broken copies of it.
kv_add_script_test(defcheck_data
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/defcheck_test.py
          $<TARGET_FILE:defcheck> ${PROJECT_SOURCE_DIR}/data)
