list(APPEND VORLA_CORE_SOURCES
  src/report/bulletin_header.cc
  src/report/catalogue_entry.cc
  src/report/catalogue_json.cc
  src/report/dupes_report.cc
  src/report/dir_menu_header.cc
  src/report/listing_body.cc
  src/report/listing_index.cc
  src/report/new_files.cc
  src/report/search_page.cc
  src/report/summary_line.cc
  src/report/web_listing.cc
)
