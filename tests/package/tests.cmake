list(APPEND VORLA_TEST_SOURCES
  tests/package/help_pages_test.cc
)

# The manual pages: groff's warnings and the backslashes of every DOS path in them.
add_test(NAME ManPages COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/package/man_pages_test.sh)
