list(APPEND VORLA_TEST_SOURCES
  tests/dirfile/dir_line_test.cc
)
