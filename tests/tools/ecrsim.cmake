# The register stand-in: its protocol pieces and whole exchanges on a pty.
kv_add_unit_test(ecrsim_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ecrsim_test.cpp
  LIBS ecrsim_core kv_platform kv_plat_testing
  ENV ECRSIM=$<TARGET_FILE:ecrsim> ECR_FIXTURES=${PROJECT_SOURCE_DIR}/tests/fixtures/ecr)
add_dependencies(ecrsim_test ecrsim)
# ecrsim links and includes nothing of the engine, the link library or the converter.
kv_add_script_test(ecrsim_independence
  COMMAND ${CMAKE_COMMAND} -DDEPS=${ECRSIM_DEPS_FILE} -DSRC=${PROJECT_SOURCE_DIR}
          -P ${CMAKE_CURRENT_LIST_DIR}/ecrsim_independence.cmake.in)
