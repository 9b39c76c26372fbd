list(APPEND VORLA_TEST_SOURCES
  tests/screen/console_test.cc
  tests/screen/cp437_test.cc
  tests/screen/status_screen_test.cc
  tests/screen/terminal_display_test.cc
  tests/screen/terminal_renderer_test.cc
)
