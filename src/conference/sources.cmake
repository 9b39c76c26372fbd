list(APPEND VORLA_CORE_SOURCES
  src/conference/catalogue_pass.cc
  src/conference/conference_pass.cc
  src/conference/directory_pass.cc
  src/conference/listing_archive.cc
  src/conference/listing_files.cc
  src/conference/listing_plan.cc
  src/conference/run_log.cc
  src/conference/section_page_store.cc
  src/conference/stats_file.cc
)
