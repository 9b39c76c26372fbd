list(APPEND VORLA_TEST_SOURCES
  tests/run/command_line_test.cc
  tests/run/console_display_test.cc
  tests/run/main_e2e_test.cc
  tests/run/run_driver_test.cc
  tests/run/run_fixture.cc
  tests/run/run_log_test.cc
  tests/run/run_stamp_test.cc
  tests/run/status_screen_test.cc
  tests/run/terminal_e2e_test.cc
)
