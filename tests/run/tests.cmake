list(APPEND VORLA_TEST_SOURCES
  tests/run/command_line_e2e_test.cc
  tests/run/command_line_test.cc
  tests/run/main_e2e_test.cc
  tests/run/run_driver_test.cc
  tests/run/terminal_e2e_test.cc
)
