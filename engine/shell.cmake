# The engine process shell: message handlers, provisional runner and table
# loader seams, the window, and the MeltrnRs program.
set(_shell ${CMAKE_CURRENT_LIST_DIR}/shell)
kv_add_library(engine_shell_core
  SOURCES ${_shell}/command_runner.cpp ${_shell}/table_loader.cpp ${_shell}/engine_core.cpp
  PUBLIC_INCLUDES ${_shell}
  LIBS engine_results kv_link_cells kv_platform)
if(TARGET engine_conv)
  target_link_libraries(engine_shell_core PUBLIC engine_conv)
  target_compile_definitions(engine_shell_core PRIVATE KV_ENGINE_CONV_TABLES)
endif()
kv_add_library(engine_shell_view QT SOURCES ${_shell}/engine_view.cpp
  PUBLIC_INCLUDES ${_shell} LIBS engine_shell_core kv_platform_qt Qt6::Widgets)
kv_add_program(MeltrnRs QT DEST Communicator SOURCES ${_shell}/main.cpp LIBS engine_shell_view engine_link_runner)
if(TARGET MeltrnRs)
  # The engine's small window: the one engine code that may use Qt Widgets.
  set_target_properties(engine_shell_view MeltrnRs PROPERTIES KV_WINDOW ON)
endif()
