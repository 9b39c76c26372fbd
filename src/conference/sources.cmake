list(APPEND VORLA_CORE_SOURCES
  src/conference/conference_pass.cc
)
