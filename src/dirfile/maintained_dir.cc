#include "dirfile/maintained_dir.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "dirfile/dir_line.h"
#include "dirfile/status_count.h"
#include "host/unforeseen_error.h"
#include "screen/status_screen.h"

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

// Writes lines that the reader cut (see LineReader::kMaxLineView) with every byte, copied
// from their place in the file the reader reads, through the reader's own open of it.
void WriteWholeLine(LineReader& source, const CutLine& cut, ByteSink& out) {
  std::string chunk(static_cast<size_t>(std::min<uint64_t>(cut.length, 64 * 1024)), '\0');
  for (uint64_t done = 0; done < cut.length;) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(chunk.size(), cut.length - done));
    const size_t got = source.ReadAt(cut.offset + done, chunk.data(), want);
    if (got == 0) throw UnforeseenError{kErrPastEnd, "reading " + source.where()};
    out.Append(std::string_view(chunk.data(), got));
    done += got;
  }
  out.Append("\r\n");
}

// Notes what a commit did to the DIR file.
void NoteCommitted(DirRewrite::Outcome result, ListingSectionOutcome* done) {
  done->rewritten = result == DirRewrite::Outcome::kReplaced;
  done->held_open = result == DirRewrite::Outcome::kHeldOpen;
  done->owner_not_kept = result == DirRewrite::Outcome::kOwnerNotKept;
  done->writers_hold = result == DirRewrite::Outcome::kWritersHold;
}

}  // namespace

PendingDirRewrite::PendingDirRewrite(std::unique_ptr<DirRewrite> rewrite,
                                     std::unique_ptr<HostFile> held, const HostStat& read)
    : rewrite_(std::move(rewrite)), held_(std::move(held)), read_(read) {}

void PendingDirRewrite::Commit(ListingSectionOutcome* outcome, bool wait) {
  if (rewrite_ == nullptr) throw UnforeseenError{kErrBadFileMode, "committing a rewrite twice"};
  const DirRewrite::Outcome result = rewrite_->Commit(std::move(held_), wait);
  if (result != DirRewrite::Outcome::kWritersHold) rewrite_.reset();
  NoteCommitted(result, outcome);
}

int MaintainDirFile(DosFs& fs, Console& console, std::string_view dir_file_path,
                    std::string_view header_path, SectionLines* listing, DirLineWatcher* watcher,
                    ListingSectionOutcome* outcome, std::unique_ptr<PendingDirRewrite>* pending) {
  if (pending != nullptr) pending->reset();
  ListingSectionOutcome& done = *outcome;
  done = ListingSectionOutcome{};
  const std::string dir_path(dir_file_path);

  // Marker check. The DIR file as this open finds it is the one backed up and rewritten:
  // if it changes before the replace (the host appended an upload), the rewrite is dropped.
  HostStat opened;
  std::unique_ptr<LineReader> input = fs.OpenLines(dir_path, &opened);
  std::string_view line;
  int listing_state = 0;
  bool line_in_hand = false;  // the first line, read by the check, is still to be scanned
  // The backup is made from the bytes read here for the rewrite: the DIR file is read once
  // for both, and the rewrite holds exactly what the backup holds.
  std::unique_ptr<FileCopy> backup;
  const bool has_line = input->Next(&line);
  if (!has_line || !IsMarkerLine(line, header_path)) {
    listing_state = 1;
    line_in_hand = has_line;
    if (DosFs::NobodyMayWrite(opened)) {
      // Frozen by the sysop, or on a CD-ROM: counted and listed, never backed up or changed.
      done.read_only = true;
    } else if (opened.size > fs.largest_rewrite()) {
      done.too_large = true;
    } else if (fs.DirFileLinkedOutside(dir_path)) {
      // Out of the board, where the run writes nothing: the same.
      done.linked_outside = true;
    } else {
      // A backup that cannot be made leaves the DIR file as it is: it is only listed. One
      // that would take the place of another DIR file of the run is not made, and so
      // neither is the rewrite; the directory is listed from the DIR file itself.
      backup =
          BackUpDirFile(fs, console, dir_path, opened, &done.backup_path, &done.backup_is_dir_file);
      if (backup != nullptr && !input->CopyReadsInto(backup.get())) {
        // The check's read left bytes the reader no longer holds (a first line longer than
        // it holds, or one that a byte 26 ends): read again from the first byte.
        backup.reset();
        input->Close();
        input = fs.OpenLines(dir_path, &opened);
        line_in_hand = false;
        backup = BackUpDirFile(fs, console, dir_path, opened, &done.backup_path,
                               &done.backup_is_dir_file);
        if (backup != nullptr && !input->CopyReadsInto(backup.get())) backup.reset();
      }
    }
  }
  // Only a DIR file whose backup is being made is rewritten.
  const bool rewriting = backup != nullptr;
  // The backup, complete once the rest of the DIR file is in it; a failed one is no source
  // for a rewrite.
  const auto finish_backup = [&]() {
    if (backup == nullptr) return false;
    input->CopyRestOfFile();
    done.backed_up = FinishDirBackup(fs, console, *backup) == 0;
    backup.reset();
    return done.backed_up;
  };
  if (listing == nullptr && !rewriting && watcher == nullptr) {
    input->Close();
    return listing_state;
  }

  // Scan for the first entry line; the lines before it are neither listed nor kept.
  ShowStage(console, Stage::kReading);
  bool found = false;
  while (std::exchange(line_in_hand, false) || input->Next(&line)) {
    if (watcher != nullptr) watcher->DirLine(line);
    if (StartsEntrySection(line)) {
      found = true;
      break;
    }
  }
  if (!found) {
    // No entry section: a DIR file being maintained is left unchanged rather than losing
    // its lines.
    finish_backup();
    input->Close();
    if (listing != nullptr) listing->End();
    return listing_state;
  }

  LineReader& source = *input;
  const auto write_whole = [&source](const CutLine& cut, ByteSink& out) {
    WriteWholeLine(source, cut, out);
  };
  std::vector<std::pair<size_t, CutLine>> first_cut;
  if (input->last_cut()) first_cut.emplace_back(0, *input->last_cut());
  std::unique_ptr<DirRewrite> rewrite;
  if (rewriting) {
    rewrite = fs.BeginDirRewrite(dir_path, opened);
    rewrite->Line(MarkerLine(header_path));
    if (first_cut.empty()) {
      rewrite->Line(line);
    } else {
      write_whole(first_cut[0].second, *rewrite);
    }
  }
  if (listing != nullptr) {
    listing->write_whole = write_whole;
    listing->cuts = &first_cut;
    listing->First(line);
  }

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
    const std::vector<std::pair<size_t, CutLine>>& cuts = input->block_cuts();
    if (rewrite) {
      // The lines go straight into the rewrite's writer, each copied as a fixed number of
      // bytes where it can be: they lie in the reader's buffer.
      static_assert(FileWriter::kShortLine <= LineReader::kViewSlack);
      FileWriter& out = *rewrite->buffered_writer();
      size_t next_cut = 0;
      for (size_t j = 0; j < n; ++j) {
        if (next_cut < cuts.size() && cuts[next_cut].first == j) {
          write_whole(cuts[next_cut++].second, *rewrite);
        } else {
          out.LineWithSlack(block[j]);
        }
      }
    }
    if (listing != nullptr) {
      listing->cuts = &cuts;
      listing->Block(block.data(), n);
    }
    lines_handled += static_cast<int64_t>(n);
    ShowLineCount(console, Stage::kWriting, lines_handled);
  }
  if (listing != nullptr) {
    listing->cuts = nullptr;
    listing->End();
  }

  ClearLineCount(console, Stage::kScanning, lines_read);
  ClearLineCount(console, Stage::kWriting, lines_handled);
  const bool text_ended = input->text_ended();
  const uint64_t text_end = input->consumed();
  if (backup != nullptr && !finish_backup()) rewrite.reset();
  // The rewrite is put in place with the DIR file as this pass opened it: the one the
  // backup and the rewrite were made from, its only open in the run.
  std::unique_ptr<HostFile> held = rewrite ? input->TakeFile() : nullptr;
  input->Close();
  if (rewrite && text_ended) CopyTail(fs, done.backup_path, text_end, *rewrite);
  if (rewrite && pending != nullptr) {
    rewrite->StartSync();
    *pending = std::make_unique<PendingDirRewrite>(std::move(rewrite), std::move(held), opened);
  } else if (rewrite) {
    NoteCommitted(rewrite->Commit(std::move(held)), &done);
  }
  return listing_state;
}
