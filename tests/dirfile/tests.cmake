list(APPEND VORLA_TEST_SOURCES
  tests/dirfile/dir_header_test.cc
  tests/dirfile/dir_line_test.cc
  tests/dirfile/new_entry_test.cc
  tests/dirfile/status_count_test.cc
)
