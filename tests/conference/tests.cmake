list(APPEND VORLA_TEST_SOURCES
  tests/conference/catalogue_run_test.cc
  tests/conference/conference_pass_test.cc
  tests/conference/directory_pass_test.cc
  tests/conference/fixture_bbs.cc
  tests/conference/held_dir_file_run_test.cc
  tests/conference/listing_archive_e2e_test.cc
  tests/conference/listing_files_test.cc
  tests/conference/new_files_run_test.cc
  tests/conference/run_log_test.cc
  tests/conference/section_page_store_test.cc
  tests/conference/stats_file_test.cc
  tests/conference/web_run_test.cc
  tests/conference/whole_run_e2e_test.cc
  tests/conference/whole_run_test.cc
)
