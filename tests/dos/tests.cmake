list(APPEND VORLA_TEST_SOURCES
  tests/dos/dir_hold_over_test.cc
  tests/dos/dir_rewrite_test.cc
  tests/dos/dos_fs_test.cc
  tests/dos/drive_map_test.cc
  tests/dos/published_file_test.cc
)
