// The web pages' search: search.html, a page that finds entries by part of their name or
// description as the visitor types (or from the address, search.html?q=words), and its
// index, search-index.js, a script that only sets two variables, so that the page reads it
// from a web server and from the file system alike. The index is written while the listing
// pass reads each DIR file, one entry at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "dos/dos_fs.h"
#include "report/catalogue_entry.h"

inline constexpr char kSearchPageName[] = "search.html";
inline constexpr char kSearchIndexName[] = "search-index.js";
// The description text an entry keeps in the index, in bytes of the board's text.
inline constexpr size_t kIndexedDescription = 240;

// search.html of a board named `board_html` (HTML text).
std::string SearchPage(const std::string& board_html);

class SearchIndex : private CatalogueEntrySink {
 public:
  SearchIndex(DosFs& fs, const std::string& path);
  ~SearchIndex() override;
  SearchIndex(const SearchIndex&) = delete;
  SearchIndex& operator=(const SearchIndex&) = delete;

  // A directory shown on the pages `page_stem` + ".html", `page_stem` + "-2.html", ... (a
  // page of kWebPageLines lines each): the sink for its entry section.
  EntryLineSink* BeginDirectory(std::string_view title, std::string_view page_stem);
  void EndDirectory();
  void Finish();

 private:
  void Entry(const CatalogueEntry& entry) override;
  void Continuation(std::string_view text) override;
  void EndEntry();

  std::unique_ptr<PublishedFile> file_;
  std::unique_ptr<CatalogueLines> lines_;
  std::string directories_;  // the directories' part of the index, written last
  int directory_ = -1;
  bool first_entry_ = true;
  bool in_entry_ = false;
  std::string entry_;        // the entry being read, up to its description
  std::string description_;  // its description, in the board's text
  int64_t page_ = 1;
  std::string scratch_;
};
