// The pass over one DIR file that keeps it in its maintained form (the marker line, then
// its lines from the first entry line on) and hands its entry section to a listing.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dirfile/dir_line_watcher.h"
#include "dos/dos_fs.h"
#include "screen/console.h"

inline constexpr size_t kLineBlockSize = 250;

// Receives a DIR file's entry section as the pass reads it.
class SectionLines {
 public:
  virtual ~SectionLines() = default;
  virtual void First(std::string_view line) = 0;  // the first entry line
  // The lines after it, one block at a time; the views hold until the next call. Every
  // view, First's too, lies in a line reader's buffer: LineReader::kViewSlack bytes after
  // its end may be read.
  virtual void Block(const std::string_view* lines, size_t count) = 0;
  // The section is over; also called, without First, for a DIR file without entry lines.
  virtual void End() = 0;

  // Set by the pass before First and each Block: the lines of that call that the reader cut
  // to their first LineReader::kMaxLineView bytes, by index (First's line is index 0), and
  // what writes such a line's every byte and its line end.
  const std::vector<std::pair<size_t, CutLine>>* cuts = nullptr;
  std::function<void(const CutLine&, ByteSink&)> write_whole;
  // The cut line at `index` of the current call, or nothing.
  const CutLine* CutAt(size_t index) const {
    if (cuts == nullptr) return nullptr;
    for (const auto& [at, cut] : *cuts) {
      if (at == index) return &cut;
    }
    return nullptr;
  }
};

// What the pass did to the DIR file, for the clean-up of its backup.
struct ListingSectionOutcome {
  std::string backup_path;          // the backup's name when a backup was attempted, else empty
  bool backed_up = false;           // the backup copy was made
  bool rewritten = false;           // the DIR file was replaced by its maintained form
  bool held_open = false;           // another process held the DIR file open: it was left as it is
  bool backup_is_dir_file = false;  // the backup's name is a DIR file of the run: left as is
  bool read_only = false;           // nobody may write the DIR file: left as it is
  bool linked_outside = false;      // a link leads it out of the board: left as it is
  bool owner_not_kept = false;      // its owner could not be kept: left as it is
  bool too_large = false;           // larger than DosFs::largest_rewrite(): left as it is
  bool writers_hold = false;        // a writer holds it: the rewrite is to be committed again
};

// A DIR file's maintained form, written whole and on its way to the disk, that has yet to
// take the DIR file's place: the caller commits it once it has other work under way, so
// that the wait for the disk overlaps that work. Dropped uncommitted, it leaves the DIR
// file as it stands and removes the new content.
class PendingDirRewrite {
 public:
  // `held`: the DIR file as the pass held it open, `read` its status then.
  PendingDirRewrite(std::unique_ptr<DirRewrite> rewrite, std::unique_ptr<HostFile> held,
                    const HostStat& read);
  // Replaces the DIR file unless the host changed it meanwhile (DirRewrite::Commit), and
  // notes what became of it in *outcome: rewritten, held open or owner not kept. Without
  // `wait`, a DIR file a writer holds while the run's wait for writers lasts is noted as
  // writers_hold, and Commit is to be called again. Throws as DirRewrite::Commit does.
  void Commit(ListingSectionOutcome* outcome, bool wait = true);
  // Whether `file` is the DIR file this rewrite replaces, however it is named.
  bool Replaces(const HostStat& file) const {
    return file.device == read_.device && file.inode == read_.inode;
  }

 private:
  std::unique_ptr<DirRewrite> rewrite_;
  std::unique_ptr<HostFile> held_;
  HostStat read_;
};

// A DIR file whose first line is not its marker line ("%" + header_path), and that is no
// larger than the file layer's largest rewrite, is backed up first, and then, when it holds an
// entry line, replaced by the marker line and its lines from the first entry line on (unless it
// changed since the backup); the bytes from a byte 26 on are kept as they stood. When nobody may
// write the DIR file, its backup fails or the backup's name is another DIR file of the run, the
// section is read from the DIR file itself, which is left as it is. `listing`, when given, receives
// the entry section; `watcher`, when given, every line from the first one on.
//
// With `pending` given, the maintained form is handed out through it, on its way to the
// disk, instead of being put in place (see PendingDirRewrite); *pending is null when there
// is nothing to commit.
//
// Returns the ListingState: 0 the DIR file already began with its marker line, 1 it did
// not. Fills *outcome.
int MaintainDirFile(DosFs& fs, Console& console, std::string_view dir_file_path,
                    std::string_view header_path, SectionLines* listing, DirLineWatcher* watcher,
                    ListingSectionOutcome* outcome,
                    std::unique_ptr<PendingDirRewrite>* pending = nullptr);
