list(APPEND VORLA_CORE_SOURCES
  src/base/box_rows.cc
  src/base/conference_file.cc
  src/base/config_record.cc
  src/base/picture.cc
  src/base/run_stamp.cc
  src/base/settings.cc
)
