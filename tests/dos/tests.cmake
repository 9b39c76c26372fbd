list(APPEND VORLA_TEST_SOURCES
  tests/dos/console_test.cc
  tests/dos/cp437_test.cc
  tests/dos/dir_hold_over_test.cc
  tests/dos/dir_rewrite_test.cc
  tests/dos/dos_fs_test.cc
  tests/dos/drive_map_test.cc
  tests/dos/file_writer_test.cc
  tests/dos/line_reader_test.cc
  tests/dos/listing_file_test.cc
  tests/dos/posix_host_fs_test.cc
  tests/dos/published_file_test.cc
  tests/dos/random_file_test.cc
  tests/dos/replacing_file_test.cc
  tests/dos/terminal_display_test.cc
  tests/dos/terminal_renderer_test.cc
  tests/dos/zip_writer_test.cc
)
