#include "dirfile/maintained_dir.h"

#include <array>
#include <memory>
#include <optional>

#include "base/status_screen.h"
#include "dirfile/dir_line.h"
#include "dirfile/status_count.h"

namespace {

// The bytes from a byte 26 on are no DIR text, but they are the host's: the maintained file
// keeps them after its text as they stood, end mark included.
void CopyTail(DosFs& fs, const std::string& source, uint64_t from, ByteSink& out) {
  std::unique_ptr<RandomFile> file = fs.OpenRandom(source, DosFs::Access::kRead);
  std::string chunk(64 * 1024, '\0');
  for (uint64_t offset = from;;) {
    const size_t got = file->ReadAt(offset, chunk.data(), chunk.size());
    if (got == 0) break;
    out.Append(std::string_view(chunk.data(), got));
    offset += got;
  }
  file->Close();
}

}  // namespace

int MaintainDirFile(DosFs& fs, Console& console, std::string_view dir_file_path,
                    std::string_view header_path, SectionLines* listing, DirLineWatcher* watcher,
                    ListingSectionOutcome* outcome) {
  ListingSectionOutcome& done = *outcome;
  done = ListingSectionOutcome{};
  const std::string dir_path(dir_file_path);

  // Marker check.
  std::unique_ptr<LineReader> input = fs.OpenLines(dir_path);
  std::string_view line;
  int listing_state = 0;
  bool rewriting = false;
  std::optional<HostStat> before_backup;
  if (!input->Next(&line) || !IsMarkerLine(line, header_path)) {
    listing_state = 1;
    input->Close();
    input.reset();
    // The DIR file as it is now: if it changes before the replace (the host appended an
    // upload), the rewrite made from the backup is dropped.
    before_backup = fs.Snapshot(dir_path);
    if (before_backup && DosFs::NobodyMayWrite(*before_backup)) {
      // Frozen by the sysop, or on a CD-ROM: counted and listed, never backed up or changed.
      done.read_only = true;
      input = fs.OpenLines(dir_path);
    } else if (fs.IsProtectedDirFile(dir_path + ".BAK")) {
      // The backup would take the place of another DIR file of the run: no backup, and so
      // no rewrite; the directory is listed from the DIR file itself.
      done.backup_is_dir_file = true;
      input = fs.OpenLines(dir_path);
    } else if (BackUpDirFile(fs, console, dir_path, &done.backup_path) == 0) {
      done.backed_up = true;
      rewriting = before_backup.has_value();
      input = fs.OpenLines(done.backup_path);
    } else {
      // A failed backup may exist cut short: it is no source for a rewrite, so the
      // directory is listed from the DIR file itself, which is left as it is.
      input = fs.OpenLines(dir_path);
    }
  }
  if (listing == nullptr && !rewriting && watcher == nullptr) {
    input->Close();
    return listing_state;
  }

  // Scan for the first entry line; the lines before it are neither listed nor kept.
  ShowStage(console, Stage::kReading);
  bool found = false;
  while (input->Next(&line)) {
    if (watcher != nullptr) watcher->DirLine(line);
    if (StartsEntrySection(line)) {
      found = true;
      break;
    }
  }
  if (!found) {
    // No entry section: a DIR file being maintained is left unchanged rather than losing
    // its lines.
    input->Close();
    if (listing != nullptr) listing->End();
    return listing_state;
  }

  std::unique_ptr<DirRewrite> rewrite;
  if (rewriting) {
    rewrite = fs.BeginDirRewrite(dir_path, *before_backup);
    rewrite->Line(MarkerLine(header_path));
    rewrite->Line(line);
  }
  if (listing != nullptr) listing->First(line);

  // Blocks: each read whole, then written whole. The block's lines stay where the reader
  // read them, so memory stays bounded by one block whatever the DIR file's size.
  std::array<std::string_view, kLineBlockSize> block;
  int64_t lines_read = 0;
  int64_t lines_handled = 0;
  while (const size_t n = input->NextLines(block.data(), block.size())) {
    // Each count is shown once per block, as the last of its lines' counts: a frame of the
    // screen comes far less often than a block, so nothing shown is lost.
    ShowStage(console, Stage::kReading);
    lines_read += static_cast<int64_t>(n);
    ShowLineCount(console, Stage::kScanning, lines_read);

    ShowStage(console, Stage::kWriting);
    if (watcher != nullptr) {
      for (size_t j = 0; j < n; ++j) watcher->DirLine(block[j]);
    }
    if (rewrite) {
      for (size_t j = 0; j < n; ++j) rewrite->Line(block[j]);
    }
    if (listing != nullptr) listing->Block(block.data(), n);
    lines_handled += static_cast<int64_t>(n);
    ShowLineCount(console, Stage::kWriting, lines_handled);
  }
  if (listing != nullptr) listing->End();

  ClearLineCount(console, Stage::kScanning, lines_read);
  ClearLineCount(console, Stage::kWriting, lines_handled);
  const bool text_ended = input->text_ended();
  const uint64_t text_end = input->consumed();
  input->Close();
  if (rewrite && text_ended) CopyTail(fs, done.backup_path, text_end, *rewrite);
  if (rewrite) {
    const DirRewrite::Outcome result = rewrite->Commit();
    done.rewritten = result == DirRewrite::Outcome::kReplaced;
    done.held_open = result == DirRewrite::Outcome::kHeldOpen;
    done.owner_not_kept = result == DirRewrite::Outcome::kOwnerNotKept;
  }
  return listing_state;
}
