# The engine process shell: message handlers, the table loader, the runner
# that puts the executor behind the process, the window, and the MeltrnRs
# program.
set(_shell ${CMAKE_CURRENT_LIST_DIR}/shell)
kv_add_library(engine_shell_core
  SOURCES ${_shell}/table_loader.cpp ${_shell}/engine_core.cpp
  PUBLIC_INCLUDES ${_shell}
  LIBS engine_conv engine_results kv_link_cells kv_platform)
kv_add_library(engine_shell_runner SOURCES ${_shell}/runner.cpp
  PUBLIC_INCLUDES ${_shell} LIBS engine_exchange engine_shell_core)
kv_add_library(engine_shell_view QT SOURCES ${_shell}/engine_view.cpp
  PUBLIC_INCLUDES ${_shell} LIBS engine_shell_core kv_platform_qt Qt6::Widgets)
kv_add_program(MeltrnRs QT DEST Communicator SOURCES ${_shell}/main.cpp LIBS engine_shell_view engine_shell_runner)
if(TARGET MeltrnRs)
  # The engine's small window: the one engine code that may use Qt Widgets.
  set_target_properties(engine_shell_view MeltrnRs PROPERTIES KV_WINDOW ON)
endif()
