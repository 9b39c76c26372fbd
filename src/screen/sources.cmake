list(APPEND VORLA_CORE_SOURCES
  src/screen/console.cc
  src/screen/cp437.cc
  src/screen/status_screen.cc
  src/screen/terminal_display.cc
  src/screen/terminal_renderer.cc
)
