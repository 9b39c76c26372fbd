list(APPEND VORLA_CORE_SOURCES
  src/dos/dir_hold_over.cc
  src/dos/dir_rewrite.cc
  src/dos/dos_fs.cc
  src/dos/dos_path.cc
  src/dos/drive_map.cc
  src/dos/file_copy.cc
  src/dos/published_file.cc
)
