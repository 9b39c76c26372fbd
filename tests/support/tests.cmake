list(APPEND VORLA_TEST_SOURCES
  tests/support/fixed_clock.cc
  tests/support/golden.cc
  tests/support/fixed_clock_test.cc
)
