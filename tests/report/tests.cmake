list(APPEND VORLA_TEST_SOURCES
  tests/report/picture_test.cc
)
