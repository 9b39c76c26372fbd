list(APPEND VORLA_TEST_SOURCES
  tests/package/help_pages_test.cc
)
