# Build helpers shared by every folder.
#
# Programs and plugins are built straight into the installation folder
# (${KV_INSTALL_DIR}/<DEST>), so the build tree always holds a runnable,
# pristine installation. Every staged file is listed in ${KV_MANIFEST} with its
# class: "shipped" files are refreshed in a stage, "settings" files are kept
# once they exist there (the user may have changed them).

include_guard(GLOBAL)

function(_kv_manifest class relpath)
  file(APPEND "${KV_MANIFEST}" "${class} ${relpath}\n")
endfunction()

function(_kv_common target)
  target_compile_features(${target} PRIVATE cxx_std_20)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(KV_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# kv_add_library(name [QT] SOURCES ... [LIBS ...] [INCLUDES ...])
# A static library; with no sources it becomes an interface library.
function(kv_add_library name)
  cmake_parse_arguments(A "QT" "" "SOURCES;LIBS;INCLUDES;PUBLIC_INCLUDES" ${ARGN})
  if(A_QT AND NOT KV_QT)
    return()
  endif()
  if(A_SOURCES)
    add_library(${name} STATIC ${A_SOURCES})
    _kv_common(${name})
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_link_libraries(${name} PUBLIC ${A_LIBS})
    target_include_directories(${name} PUBLIC ${A_PUBLIC_INCLUDES} PRIVATE ${A_INCLUDES})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${A_LIBS})
    target_include_directories(${name} INTERFACE ${A_PUBLIC_INCLUDES})
  endif()
endfunction()

# kv_add_program(name [QT] [NOSTAGE] DEST <subfolder or .> SOURCES ... LIBS ...)
# OUTPUT_NAME overrides the file name (for example "QUASTRAN").
function(kv_add_program name)
  cmake_parse_arguments(A "QT;NOSTAGE" "DEST;OUTPUT_NAME" "SOURCES;LIBS;INCLUDES" ${ARGN})
  if(A_QT AND NOT KV_QT)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  _kv_common(${name})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_include_directories(${name} PRIVATE ${A_INCLUDES})
  if(A_OUTPUT_NAME)
    set_target_properties(${name} PROPERTIES OUTPUT_NAME ${A_OUTPUT_NAME})
    set(file ${A_OUTPUT_NAME})
  else()
    set(file ${name})
  endif()
  if(A_NOSTAGE)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KV_TOOL_DIR})
  else()
    if(NOT A_DEST)
      set(A_DEST .)
    endif()
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KV_INSTALL_DIR}/${A_DEST})
    _kv_manifest(shipped "${A_DEST}/${file}")
    set_property(GLOBAL APPEND PROPERTY KV_STAGED_TARGETS ${name})
  endif()
endfunction()

# kv_add_plugin(name DEST <subfolder> SOURCES ... LIBS ...): a shared library
# loaded by path (libscramble.so, libmt_dll.so). Only exports marked with
# default visibility are seen from outside.
function(kv_add_plugin name)
  cmake_parse_arguments(A "" "DEST" "SOURCES;LIBS;INCLUDES" ${ARGN})
  add_library(${name} SHARED ${A_SOURCES})
  _kv_common(${name})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_include_directories(${name} PRIVATE ${A_INCLUDES})
  set_target_properties(${name} PROPERTIES
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${KV_INSTALL_DIR}/${A_DEST})
  target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL)
  _kv_manifest(shipped "${A_DEST}/lib${name}.so")
  set_property(GLOBAL APPEND PROPERTY KV_STAGED_TARGETS ${name})
endfunction()

# kv_stage_file(src... DEST <subfolder> CLASS shipped|settings [RENAME name] [MODE 0600])
function(kv_stage_file)
  cmake_parse_arguments(A "" "DEST;CLASS;RENAME;MODE" "" ${ARGN})
  set(srcs ${A_UNPARSED_ARGUMENTS})
  if(NOT A_CLASS MATCHES "^(shipped|settings)$")
    message(FATAL_ERROR "kv_stage_file: CLASS must be shipped or settings")
  endif()
  if(NOT A_DEST)
    set(A_DEST .)
  endif()
  foreach(src IN LISTS srcs)
    get_filename_component(abs "${src}" ABSOLUTE)
    if(A_RENAME)
      set(fname ${A_RENAME})
    else()
      get_filename_component(fname "${abs}" NAME)
    endif()
    set(out "${KV_INSTALL_DIR}/${A_DEST}/${fname}")
    if(A_MODE)
      set(chmod_cmd COMMAND chmod ${A_MODE} "${out}")
    else()
      set(chmod_cmd "")
    endif()
    add_custom_command(OUTPUT "${out}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${KV_INSTALL_DIR}/${A_DEST}"
      COMMAND ${CMAKE_COMMAND} -E copy "${abs}" "${out}"
      ${chmod_cmd}
      DEPENDS "${abs}" VERBATIM)
    string(MAKE_C_IDENTIFIER "stage_${A_DEST}_${fname}" tgt)
    add_custom_target(${tgt} ALL DEPENDS "${out}")
    set_property(GLOBAL APPEND PROPERTY KV_STAGED_TARGETS ${tgt})
    _kv_manifest(${A_CLASS} "${A_DEST}/${fname}")
  endforeach()
endfunction()

# kv_stage_generated(OUTPUT <relative path in the installation>... CLASS ... COMMAND ... DEPENDS ...)
# For files a generator writes straight into the installation folder; one
# command may write several files (all listed in OUTPUT).
function(kv_stage_generated)
  cmake_parse_arguments(A "" "CLASS" "OUTPUT;COMMAND;DEPENDS" ${ARGN})
  set(outs "")
  set(dirs "")
  foreach(rel IN LISTS A_OUTPUT)
    set(out "${KV_INSTALL_DIR}/${rel}")
    list(APPEND outs "${out}")
    get_filename_component(dir "${out}" DIRECTORY)
    list(APPEND dirs "${dir}")
    _kv_manifest(${A_CLASS} "${rel}")
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  add_custom_command(OUTPUT ${outs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dirs}
    COMMAND ${A_COMMAND}
    DEPENDS ${A_DEPENDS} VERBATIM)
  list(GET A_OUTPUT 0 first)
  string(MAKE_C_IDENTIFIER "gen_${first}" tgt)
  add_custom_target(${tgt} ALL DEPENDS ${outs})
  set_property(GLOBAL APPEND PROPERTY KV_STAGED_TARGETS ${tgt})
endfunction()

# kv_stage_folder(<relative folder>...): an (initially empty) folder of the installation.
function(kv_stage_folder)
  foreach(dir IN LISTS ARGN)
    file(MAKE_DIRECTORY "${KV_INSTALL_DIR}/${dir}")
    file(APPEND "${KV_MANIFEST}" "folder ${dir}\n")
  endforeach()
endfunction()

function(_kv_test_env name out)
  # Each test has its own settings file, so its runtime folder (locks, IPC
  # objects) and Windows folder are private even under ctest -j.
  set(_ini "${CMAKE_CURRENT_BINARY_DIR}/${name}.platform.ini")
  file(MAKE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/${name}.windows")
  # An empty device tree: an unset COM port finds nothing, so no test opens
  # a serial device of the machine.
  file(MAKE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/${name}.devices")
  file(WRITE "${_ini}" "[Drives]\r\nC=/\r\n[Windows]\r\nFolder=${CMAKE_CURRENT_BINARY_DIR}/${name}.windows\r\n[Runtime]\r\nFolder=${CMAKE_CURRENT_BINARY_DIR}/${name}.run\r\n")
  set(env
    "KAVORA_PLATFORM_INI=${CMAKE_CURRENT_BINARY_DIR}/${name}.platform.ini"
    "KAVORA_DEVICE_ROOT=${CMAKE_CURRENT_BINARY_DIR}/${name}.devices"
    "KAVORA_IPC_NAMESPACE=t-${name}"
    "KV_TEST_TMP=${CMAKE_CURRENT_BINARY_DIR}/${name}.tmp"
    "KV_INSTALL_DIR=${KV_INSTALL_DIR}"
    "KV_TOOL_DIR=${KV_TOOL_DIR}"
    "KV_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  set(${out} "${env}" PARENT_SCOPE)
endfunction()

# kv_add_unit_test(name SOURCES ... LIBS ... [ENV k=v...] [LABELS ...] [TIMEOUT s])
# A GoogleTest executable run as one CTest test. Each test gets its own
# platform settings file, IPC namespace and scratch folder.
function(kv_add_unit_test name)
  cmake_parse_arguments(A "QT" "TIMEOUT" "SOURCES;LIBS;ENV;LABELS;INCLUDES;ARGS" ${ARGN})
  if(A_QT AND NOT KV_QT)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  _kv_common(${name})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${A_INCLUDES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  add_test(NAME ${name} COMMAND ${name} ${A_ARGS})
  _kv_test_env(${name} env)
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env};${A_ENV}" TIMEOUT ${A_TIMEOUT}
    LABELS "unit;${A_LABELS}")
endfunction()

# kv_add_gui_test(name SOURCES ... LIBS ...): a Qt Test executable on the offscreen platform.
function(kv_add_gui_test name)
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;LIBS;ENV;LABELS;INCLUDES;ARGS" ${ARGN})
  if(NOT KV_QT)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  _kv_common(${name})
  set_target_properties(${name} PROPERTIES AUTOMOC ON RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  target_link_libraries(${name} PRIVATE ${A_LIBS} Qt6::Test Qt6::Widgets)
  target_include_directories(${name} PRIVATE ${A_INCLUDES})
  add_test(NAME ${name} COMMAND ${name} ${A_ARGS})
  _kv_test_env(${name} env)
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${env};${A_ENV}" TIMEOUT ${A_TIMEOUT}
    LABELS "gui;${A_LABELS}")
endfunction()

# kv_add_script_test(name COMMAND ... [ENV ...]): a test driven by a script
# (end-to-end checks of the real programs).
function(kv_add_script_test name)
  cmake_parse_arguments(A "QT" "TIMEOUT" "COMMAND;ENV;LABELS;DEPENDS" ${ARGN})
  if(A_QT AND NOT KV_QT)
    return()
  endif()
  add_test(NAME ${name} COMMAND ${A_COMMAND})
  _kv_test_env(${name} env)
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${env};${A_ENV}" TIMEOUT ${A_TIMEOUT}
    LABELS "script;${A_LABELS}")
endfunction()

# kv_add_fuzzer(name SOURCES ... LIBS ... [CORPUS dir])
# Built only in the sanitizer tree; CTest runs it for KV_FUZZ_SECONDS (the
# same for every fuzzer, so that FUZZ_SECONDS of `make fuzz` reaches all).
function(kv_add_fuzzer name)
  cmake_parse_arguments(A "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(NOT KV_FUZZ)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  _kv_common(${name})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set(A_SECONDS ${KV_FUZZ_SECONDS})
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}.corpus)
  file(MAKE_DIRECTORY ${work})
  set(corpus_args ${work})
  if(A_CORPUS)
    list(APPEND corpus_args ${A_CORPUS})
  endif()
  add_test(NAME ${name} COMMAND ${name} -max_total_time=${A_SECONDS} -print_final_stats=1
    -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/${name}- ${corpus_args})
  _kv_test_env(${name} env)
  math(EXPR to "${A_SECONDS} + 120")
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${to} LABELS "fuzz")
endfunction()

# kv_add_bench(name SOURCES ... LIBS ... [ARGS ...]): a Google Benchmark program.
# CTest runs it once as a smoke test (label bench-smoke) without timing checks.
function(kv_add_bench name)
  cmake_parse_arguments(A "QT" "" "SOURCES;LIBS;ARGS" ${ARGN})
  if(A_QT AND NOT KV_QT)
    return()
  endif()
  if(KV_FUZZ)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  _kv_common(${name})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KV_BENCH_DIR})
  add_test(NAME ${name}-smoke COMMAND ${name} --benchmark_min_time=0.01 ${A_ARGS})
  _kv_test_env(${name}-smoke env)
  set_tests_properties(${name}-smoke PROPERTIES ENVIRONMENT "KV_BENCH_SMOKE=1;${env}" TIMEOUT 600
    LABELS "bench-smoke")
endfunction()

# kv_include_parts(): in a folder shared by several areas, include every
# <area>.cmake fragment and every sub-folder that has a CMakeLists.txt.
macro(kv_include_parts)
  file(GLOB _kv_parts CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cmake)
  foreach(_kv_part IN LISTS _kv_parts)
    include(${_kv_part})
  endforeach()
  file(GLOB _kv_subs LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(_kv_sub IN LISTS _kv_subs)
    if(IS_DIRECTORY ${_kv_sub} AND EXISTS ${_kv_sub}/CMakeLists.txt)
      add_subdirectory(${_kv_sub})
    endif()
  endforeach()
endmacro()
