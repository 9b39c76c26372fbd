list(APPEND VORLA_CORE_SOURCES
  src/dos/console.cc
  src/dos/cp437.cc
  src/dos/dir_rewrite.cc
  src/dos/dos_fs.cc
  src/dos/dos_path.cc
  src/dos/drive_map.cc
  src/dos/file_writer.cc
  src/dos/line_reader.cc
  src/dos/listing_file.cc
  src/dos/posix_host_fs.cc
  src/dos/published_file.cc
  src/dos/random_file.cc
  src/dos/system_clock.cc
  src/dos/terminal_display.cc
  src/dos/terminal_renderer.cc
  src/dos/unforeseen_error.cc
)
