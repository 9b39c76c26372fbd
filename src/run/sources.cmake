list(APPEND VORLA_CORE_SOURCES
  src/run/config_record.cc
)
