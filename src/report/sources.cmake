list(APPEND VORLA_CORE_SOURCES
  src/report/picture.cc
)
