list(APPEND VORLA_TEST_SOURCES
  tests/report/bulletin_header_test.cc
  tests/report/catalogue_entry_test.cc
  tests/report/dir_menu_header_test.cc
  tests/report/dupes_report_test.cc
  tests/report/html_text_test.cc
  tests/report/listing_body_test.cc
  tests/report/listing_file_test.cc
  tests/report/listing_index_test.cc
  tests/report/listing_section_header_test.cc
  tests/report/new_files_test.cc
  tests/report/search_page_test.cc
  tests/report/summary_line_test.cc
  tests/report/web_listing_test.cc
  tests/report/zip_writer_test.cc
)
