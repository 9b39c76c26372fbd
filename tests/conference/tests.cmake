list(APPEND VORLA_TEST_SOURCES
  tests/conference/conference_file_test.cc
  tests/conference/directory_pass_test.cc
  tests/conference/stats_file_test.cc
  tests/conference/whole_run_test.cc
)
