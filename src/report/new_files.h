// The body of the new-files listing NEWFILES.TXT: under a boxed heading per directory, the
// directory's new entries with their continuation lines, and at the end one line with the
// number of new files, their bytes and the period.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/settings.h"
#include "dirfile/dir_line_watcher.h"
#include "dirfile/new_entry.h"
#include "host/byte_sink.h"

class NewFilesListing : public DirLineWatcher {
 public:
  NewFilesListing(ByteSink& body, const Settings& settings, const NewFilesWindow& window);

  // Starts a directory: `title` heads it when it has a new entry, which DirLine is then fed.
  void BeginDirectory(std::string_view title);
  // A directory that had new entries ends with an empty line.
  void EndDirectory();
  // The directory's lines, in order (see DirLineWatcher); new entries and their
  // continuation lines (with the listing's continuation fix) go to the body.
  void DirLine(std::string_view line) override;
  // The closing line: the count, the bytes and the period, or that nothing is new.
  void Finish();

  int64_t files() const { return files_; }
  int64_t bytes() const { return bytes_; }

 private:
  ByteSink& body_;
  const Settings& settings_;
  NewFilesWindow window_;
  NewEntryFilter filter_;
  std::string title_;
  bool heading_written_ = false;
  std::string scratch_;
  int64_t files_ = 0;
  int64_t bytes_ = 0;
};

// The sentence that closes a new-files listing: how many files and bytes were uploaded in
// the period, or that nothing was.
std::string NewFilesTotal(int64_t files, int64_t bytes, const NewFilesWindow& window);

// "mm-dd-yyyy" of a day number (days since 1 January 1899).
std::string DayNumberText(int32_t day_number);
