// files.json: the board's catalogue for programs to read. The board, each conference of the
// run with its directories, their header counts, and every counted entry with its name,
// size, date, status and description, as UTF-8 JSON (docs/files.schema.json). Written while
// the listing pass reads each DIR file, one entry at a time: nothing of a directory is held
// back, whatever the size of its DIR file. Published by Finish; dropped when the run stops
// before.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "dirfile/dir_counters.h"
#include "dos/dos_fs.h"
#include "host/clock.h"
#include "report/catalogue_entry.h"

inline constexpr char kCatalogueName[] = "files.json";

// "yyyy-mm-ddThh:mm:ss+hh:mm": `local` at `utc_offset_minutes` east of UTC.
std::string IsoDateTime(const LocalTime& local, int utc_offset_minutes);

class CatalogueJson : private CatalogueEntrySink {
 public:
  CatalogueJson(DosFs& fs, const std::string& path, std::string_view board_name,
                const LocalTime& updated, int utc_offset_minutes);
  ~CatalogueJson() override;
  CatalogueJson(const CatalogueJson&) = delete;
  CatalogueJson& operator=(const CatalogueJson&) = delete;

  // `selection` is the conference's byte of the selection file, "X" or "Y".
  void BeginConference(int number, std::string_view name, char selection);
  // A directory whose entry section follows, through the sink returned; EndDirectory (or
  // the next directory, conference or Finish) closes it.
  EntryLineSink* BeginDirectory(int number, std::string_view description,
                                const DirCounters& counters);
  void EndDirectory();
  // A directory whose DIR file an earlier directory of the run listed: its counts, and where
  // its entries are.
  void LinkDirectory(int number, std::string_view description, const DirCounters& counters,
                     int listed_conference, int listed_directory);
  void Finish();

 private:
  void Entry(const CatalogueEntry& entry) override;
  void Continuation(std::string_view text) override;
  void DirectoryHead(int number, std::string_view description, const DirCounters& counters);
  void EndConference();
  void EndEntry();

  std::unique_ptr<PublishedFile> file_;
  std::unique_ptr<CatalogueLines> lines_;
  bool in_conference_ = false;
  bool first_conference_ = true;
  bool first_directory_ = true;
  bool in_entries_ = false;
  bool first_entry_ = true;
  bool in_entry_ = false;
  bool first_line_ = true;  // of the entry's description
  std::string scratch_;
};
