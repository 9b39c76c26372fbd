list(APPEND VORLA_CORE_SOURCES
  src/report/bulletin_header.cc
  src/report/catalogue_entry.cc
  src/report/catalogue_json.cc
  src/report/dir_menu_header.cc
  src/report/dupes_report.cc
  src/report/html_text.cc
  src/report/listing_body.cc
  src/report/listing_file.cc
  src/report/listing_index.cc
  src/report/listing_section_header.cc
  src/report/new_files.cc
  src/report/search_page.cc
  src/report/summary_line.cc
  src/report/web_listing.cc
  src/report/zip_writer.cc
)
