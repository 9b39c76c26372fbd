list(APPEND VORLA_CORE_SOURCES
  src/dirfile/column_box.cc
  src/dirfile/dir_header.cc
  src/dirfile/dir_line.cc
  src/dirfile/maintained_dir.cc
  src/dirfile/new_entry.cc
  src/dirfile/status_count.cc
)
