list(APPEND VORLA_CORE_SOURCES
  src/run/command_line.cc
  src/run/console_display.cc
  src/run/run_driver.cc
  src/run/run_log.cc
  src/run/run_stamp.cc
  src/run/status_screen.cc
)
