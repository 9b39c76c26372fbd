list(APPEND VORLA_TEST_SOURCES
  tests/tools/demo/demo_new_files_test.cc
  tests/tools/demo/demo_tree_test.cc
  tests/tools/tools_binary_test.cc
  tests/tools/vorlacfg/config_text_test.cc
  tests/tools/vorlacfg/install_check_test.cc
  tests/tools/vorlacfg/vorlacfg_command_test.cc
)
# The test binary is defined after this list is read; link the tools to it once it exists.
cmake_language(DEFER CALL target_link_libraries vorla_tests PRIVATE vorla_tools)
cmake_language(DEFER CALL target_compile_definitions vorla_tests PRIVATE
  "VORLACFG_BINARY=\"$<TARGET_FILE:vorlacfg>\"" "VORLA_DEMO_BINARY=\"$<TARGET_FILE:vorla-demo>\"")
cmake_language(DEFER CALL add_dependencies vorla_tests vorlacfg vorla-demo)
