list(APPEND VORLA_TEST_SOURCES
  tests/host/file_writer_test.cc
  tests/host/line_reader_test.cc
  tests/host/parallel_work_test.cc
  tests/host/posix_host_fs_test.cc
  tests/host/random_file_test.cc
  tests/host/replacing_file_test.cc
)
