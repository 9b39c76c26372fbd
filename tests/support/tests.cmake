list(APPEND VORLA_TEST_SOURCES
  tests/support/faulty_host_fs.cc
  tests/support/fixed_clock.cc
  tests/support/fixed_clock_test.cc
  tests/support/golden.cc
  tests/support/memory_host_fs.cc
  tests/support/memory_host_fs_test.cc
  tests/support/dir_lines.cc
  tests/support/report_text.cc
  tests/support/zip_reader.cc
)
list(APPEND VORLA_TEST_SOURCES
  tests/support/e2e.cc
)
