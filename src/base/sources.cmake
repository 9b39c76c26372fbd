list(APPEND VORLA_CORE_SOURCES
  src/base/config_record.cc
  src/base/settings.cc
)
