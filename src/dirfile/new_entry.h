// Which entries of a DIR file are new: the selection of the new-files listing, kept apart
// from the writers so that every output listing new files makes the same choice.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The period of /NEW:nn: the run's date as a day number (days since 1 January 1899) and nn.
struct NewFilesWindow {
  int32_t run_day = 0;
  int days = 0;
  // The earliest date that still counts.
  int32_t first_day() const { return run_day - days; }
};

// The upload date of an entry line, columns 24-31 as MM-DD-YY (years 80-99 are 19xx, 00-79
// 20xx), as a day number; nothing when the field is not a real calendar date.
std::optional<int32_t> EntryDayNumber(std::string_view line);

// The status count counts the line, its status is online, and its date is no more than
// window.days days before the run's date (a later date counts too).
bool IsNewEntry(std::string_view line, const NewFilesWindow& window);

// What a new entry adds to a new-files total: its size in whole bytes, rounded as the
// listings' pictures round (a half to the even neighbour), 0 for a size no total holds. The
// same for NEWFILES.TXT and new.html.
int64_t NewEntryBytes(std::string_view line);

// Picks the new entries of one directory and their continuation lines from its lines, fed
// in order from the first line of the DIR file or from any line before its entry section.
// Lines before the first line that can start the entry section are never picked.
class NewEntryFilter {
 public:
  enum class Pick { kNo, kEntry, kContinuation };

  explicit NewEntryFilter(const NewFilesWindow& window) : window_(window) {}
  Pick Next(std::string_view line);

 private:
  NewFilesWindow window_;
  bool in_section_ = false;
  bool in_new_entry_ = false;  // the lines since the last entry line belong to a new one
};
