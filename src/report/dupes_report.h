// The duplicates report: every file name listed in more than one directory of the run (names
// compared case-blind, as DOS compares them), with every place it is listed, as DUPES.TXT
// in the listings' form (code page 437, CR LF, the listings' box for its heading) and as
// dupes.html for the web pages. A DIR file is read once in a run, however many conferences
// list its directory, so a shared directory is never a duplicate of itself.
//
// The names are gathered while the listing pass reads each DIR file: 40 bytes an entry, for
// at most `max_entries` entries (kMaxDupesEntries: 80 MB); the entries past that bound are
// not compared, and the report says so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/settings.h"
#include "host/byte_sink.h"
#include "host/clock.h"
#include "report/catalogue_entry.h"

inline constexpr char kDupesListingName[] = "DUPES.TXT";
inline constexpr char kDupesPageName[] = "dupes.html";
inline constexpr size_t kMaxDupesEntries = 2000000;

class DupesTable : private CatalogueEntrySink {
 public:
  explicit DupesTable(size_t max_entries = kMaxDupesEntries);
  ~DupesTable() override;
  DupesTable(const DupesTable&) = delete;
  DupesTable& operator=(const DupesTable&) = delete;

  // A directory whose entry section follows through the sink returned. `page` is its web
  // page, empty when it has none.
  EntryLineSink* BeginDirectory(int conf_number, std::string_view conf_name, int dir_number,
                                std::string_view description, std::string page);
  void EndDirectory();

  // Sorts what was gathered: the names in the byte order of their upper-case form, each
  // name's places in the board's order. No directory may follow.
  void Sort();
  // DUPES.TXT, after Sort.
  void WriteText(ByteSink& out, const Settings& settings, const LocalTime& updated) const;
  // dupes.html, after Sort; `board_html` is the board's name as HTML text.
  void WriteHtml(ByteSink& out, const std::string& board_html) const;

  // After Sort: the names listed in more than one directory, and their places.
  int64_t names() const { return names_; }
  int64_t places() const { return places_; }

 private:
  struct Place {
    char head[31];        // columns 1-31 of the entry line: name, size, date or status
    uint8_t name_length;  // of the name in columns 1-12, trailing blanks dropped
    uint32_t directory;   // in directories_
    uint32_t sequence;    // the entry's place in the run
  };
  struct Directory {
    int conf_number;
    std::string conf_name;
    int dir_number;
    std::string description;
    std::string page;
  };
  void Entry(const CatalogueEntry& entry) override;
  void Continuation(std::string_view) override {}
  // Calls `group(first, last)` for each name listed in more than one directory.
  template <typename Group>
  void ForEachGroup(Group group) const;
  std::string ClosingLine() const;

  size_t max_entries_;
  bool overflow_ = false;
  std::vector<Place> places_list_;
  std::vector<Directory> directories_;
  std::unique_ptr<CatalogueLines> lines_;
  int64_t names_ = 0;
  int64_t places_ = 0;
};
