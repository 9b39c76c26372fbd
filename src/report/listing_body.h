// The paged listing body of one directory, written in the same pass over the DIR file that
// keeps the file in its maintained form.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/settings.h"
#include "dirfile/dir_line_watcher.h"
#include "dirfile/maintained_dir.h"
#include "dos/dos_fs.h"
#include "host/byte_sink.h"
#include "report/listing_index.h"
#include "screen/console.h"

class DirStatusTally;

inline constexpr int kPageLineLimit = 57;

// Takes the lines of a directory's entry section as the listing shows them: from the first
// entry line on, the continuation fix applied, without the pages' rules and footers.
class EntryLineSink {
 public:
  virtual ~EntryLineSink() = default;
  virtual void EntryLine(std::string_view line) = 0;
};

struct ListingSectionArgs {
  std::string_view dir_file_path;
  std::string_view header_path;  // forms the marker line
  int dir_number = 0;
  ByteSink* body = nullptr;  // the open listing body; null when listings are not built
  // Also given the entry section (the web page), in the same pass over the DIR file, whether
  // the directory is listed or not.
  EntryLineSink* copy = nullptr;
  // Sees the DIR file's lines up to its end, even when nothing else needs them.
  DirLineWatcher* watcher = nullptr;
  // When given, receives the maintained form to commit instead of its being put in place
  // (see MaintainDirFile).
  std::unique_ptr<PendingDirRewrite>* pending = nullptr;
};

// Writes the directory's section after its header, in the pass that keeps the DIR file
// maintained (MaintainDirFile). The directory is listed when `args.body` is set, listings
// are built and the directory number is at most 1000: its entry section goes to the body in
// pages of 57 counted lines, each closed by a rule and a footer with its number, the last
// filled up; a section without entry lines is that last page alone.
//
// Returns the ListingState of MaintainDirFile. Updates *page_lines and *listing_page;
// fills *outcome when given.
int WriteListingSection(DosFs& fs, Console& console, const Settings& settings,
                        const ListingSectionArgs& args, int* page_lines, int64_t* listing_page,
                        ListingSectionOutcome* outcome = nullptr);

// The pages a directory's section adds to the listing body, its section header included:
// the first page (closed even when the DIR file holds no line that can start the entry
// section), and one more for every page break the lines after the first entry line cause.
int64_t SectionPages(int64_t lines_after_first_entry);
// The same for a DIR file as WriteListingSection would list it, read from the start (its
// first line, a marker line or not, cannot start the entry section). With `tally`, every
// line of the file is also handed to it, in the same single pass: the status count of the
// file comes with its pages. A failure to read throws UnforeseenError.
int64_t CountSectionPages(LineReader& dir_file, DirStatusTally* tally = nullptr);

// The continuation fix: a line beginning with a blank is listed as 33 blanks and its
// columns 34-78. `scratch` holds the result when the line changes.
std::string_view ContinuationFix(std::string_view line, std::string* scratch);

// The line closing each page: the rule, and the footer carrying the page's number.
std::string PageRule();
std::string PageFooter(const Settings& settings, int64_t page);
