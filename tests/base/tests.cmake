list(APPEND VORLA_TEST_SOURCES
  tests/base/settings_test.cc
)
