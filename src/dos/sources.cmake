list(APPEND VORLA_CORE_SOURCES
  src/dos/console.cc
  src/dos/system_clock.cc
  src/dos/unforeseen_error.cc
)
