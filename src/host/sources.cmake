list(APPEND VORLA_CORE_SOURCES
  src/host/file_writer.cc
  src/host/host_process.cc
  src/host/journal_stream.cc
  src/host/line_reader.cc
  src/host/parallel_work.cc
  src/host/pause.cc
  src/host/posix_host_fs.cc
  src/host/random_file.cc
  src/host/replacing_file.cc
  src/host/run_lock.cc
  src/host/system_clock.cc
  src/host/unforeseen_error.cc
)
