// The paged listing body of one directory, and the DIR file's rewrite into its maintained
// form (marker line + entry section), done in the same pass over the DIR file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/settings.h"
#include "dirfile/dir_line_watcher.h"
#include "dos/byte_sink.h"
#include "dos/console.h"
#include "dos/dos_fs.h"
#include "report/listing_index.h"

inline constexpr int kPageLineLimit = 57;
inline constexpr int kLineBlockSize = 250;

// Takes the lines of a directory's entry section as the listing shows them: from the first
// entry line on, the continuation fix applied, without the pages' rules and footers.
class EntryLineSink {
 public:
  virtual ~EntryLineSink() = default;
  virtual void EntryLine(std::string_view line) = 0;
};

struct ListingSectionArgs {
  std::string_view dir_file_path;  // trailing blanks ignored
  std::string_view header_path;    // forms the marker line
  int dir_number = 0;
  ByteSink* body = nullptr;  // the open listing body; null when listings are not built
  // Also given the entry section (the web page), in the same pass over the DIR file, whether
  // the directory is listed or not.
  EntryLineSink* copy = nullptr;
  // Sees the DIR file's lines up to its end, even when nothing else needs them.
  DirLineWatcher* watcher = nullptr;
};

// What the pass did to the DIR file, for the clean-up of its backup.
struct ListingSectionOutcome {
  std::string backup_path;          // the backup's name when a backup was attempted, else empty
  bool backed_up = false;           // the backup copy was made
  bool rewritten = false;           // the DIR file was replaced by its maintained form
  bool held_open = false;           // another process held the DIR file open: it was left as it is
  bool backup_is_dir_file = false;  // the backup's name is a DIR file of the run: left as is
  bool read_only = false;           // nobody may write the DIR file: left as it is
  bool owner_not_kept = false;      // its owner could not be kept: left as it is
};

// Writes the directory's section after its header and keeps the DIR file maintained.
//
// The directory is listed when `args.body` is set, SettingsA(12) is "Y" and the directory
// number is at most 1000: the DIR lines from the first line that can start the entry section
// go to the body in pages of 57 counted lines, each page closed by a rule and a footer with
// its number; the last page is filled up. A section without such a line is its last page
// alone, filled up and closed.
//
// A DIR file whose first line is not its marker line is backed up first, and then, when it
// holds an entry line, replaced by the marker line and its lines from the first entry line
// on (unless it changed since the backup). When the backup fails, the DIR file is listed from
// itself and not rewritten.
//
// Returns the new ListingState: 0 the DIR file already began with its marker line, 1 it did
// not. Updates *page_lines and *listing_page; fills *outcome when given.
int WriteListingSection(DosFs& fs, Console& console, const Settings& settings,
                        const ListingSectionArgs& args, int* page_lines, int64_t* listing_page,
                        ListingSectionOutcome* outcome = nullptr);

// The pages a directory's section adds to the listing body, its section header included:
// the first page (closed even when the DIR file holds no line that can start the entry
// section), and one more for every page break the lines after the first entry line cause.
int64_t SectionPages(int64_t lines_after_first_entry);
// The same for a DIR file as WriteListingSection would list it, read from the start (its
// first line, a marker line or not, cannot start the entry section). A failure to read
// throws UnforeseenError.
int64_t CountSectionPages(LineReader& dir_file);

// The continuation fix: a line beginning with a blank is listed as 33 blanks and its
// columns 34-78. `scratch` holds the result when the line changes.
std::string_view ContinuationFix(std::string_view line, std::string* scratch);

// The line closing each page: the rule, and the footer carrying the page's number.
std::string PageRule();
std::string PageFooter(const Settings& settings, int64_t page);
