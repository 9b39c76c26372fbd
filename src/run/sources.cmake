list(APPEND VORLA_CORE_SOURCES
  src/run/command_line.cc
  src/run/run_driver.cc
)
