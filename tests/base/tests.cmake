list(APPEND VORLA_TEST_SOURCES
  tests/base/conference_file_test.cc
  tests/base/picture_test.cc
  tests/base/run_stamp_test.cc
  tests/base/settings_test.cc
)
