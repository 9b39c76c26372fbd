#include "conference/directory_pass.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>
#include <vector>

#include "conference/catalogue_pass.h"
#include "conference/stats_file.h"
#include "dirfile/dir_header.h"
#include "dirfile/status_count.h"
#include "dos/text_trim.h"
#include "host/pause.h"
#include "report/listing_body.h"
#include "report/listing_section_header.h"
#include "report/summary_line.h"

namespace {

constexpr int kRecentUploads = 1000;
constexpr int kPrivateUploads = 1001;
constexpr size_t kHeaderPathField = 45;
// The screen field of the DIR path: as wide as a directory list stores it, wider for the
// upload directories.
constexpr size_t kListPathField = 30, kUploadPathField = 33;

// The section title: the description, and the conference outside the main board.
std::string DirTitleOf(const RunState& run) {
  std::string title(WithoutTrailingBlanks(run.DirDescription));
  if (run.ConfIndex > 1) title += " (" + run.ConfName + " conference)";
  return title;
}

// The board's lists of new files (NEWFILES.TXT, new.html) take what the all-conference
// listing would hold (the "X" conferences and the main board, never Private Uploads), each
// DIR file once per run. A "Y" conference's files are in its own listing only.
bool OnBoardNewFiles(const RunState& run) {
  if (run.ListingState >= 2 || run.DirNumber > kRecentUploads) return false;
  return run.ConfSelector == 'X' || run.ConfIndex == 1;
}

NewFilesListing* NewFilesOf(RunState& run) {
  return run.new_files && OnBoardNewFiles(run) ? run.new_files.get() : nullptr;
}

// Floor division: the kilobytes a byte sum adds to the totals.
int64_t WholeKilobytes(int64_t bytes) {
  return bytes >= 0 ? bytes / 1024 : -((-bytes + 1023) / 1024);
}

// Takes the counts the listing plan took of the DIR file when the pass's look at it (`dir`)
// finds the file the plan read, unchanged since. A watcher then gets its lines from the
// listing pass, which reads every directory that has one (NewFilesOf gives none to a
// directory this run listed already).
bool TakePlannedCount(RunState& run, const DosFs::FileStamp& dir) {
  const auto planned = run.PlannedDirCounts.find(run.DirFilePath);
  if (planned == run.PlannedDirCounts.end()) return false;
  const RunState::PlannedCount count = planned->second;
  run.PlannedDirCounts.erase(planned);
  if (!dir.status || !SameFileUnchanged(*dir.status, count.file)) return false;
  return TakeDirStatus(run.console, count.counts, run.counters);
}

}  // namespace

void RememberHeaderWritten(RunState& run, std::optional<HostStat> written) {
  if (std::optional<std::string> host = run.fs.HostPath(run.HeaderPath)) {
    run.HeadersWritten.insert(*host);
  }
  if (!written) written = run.fs.Snapshot(run.HeaderPath);
  if (written && written->inode != 0) {
    run.HeaderFilesWritten.emplace(written->device, written->inode);
  }
}

HeaderLocation HeaderLocationOf(std::string_view dir_file_path) {
  // The path as the file layer reads it ends at its first NUL; a folder named after one
  // would lead the header path back to the DIR file itself.
  dir_file_path = dir_file_path.substr(0, dir_file_path.find('\0'));
  const size_t slash = dir_file_path.rfind('\\');
  const size_t p = slash == std::string_view::npos ? 0 : slash + 1;
  HeaderLocation where;
  where.folder = std::string(dir_file_path.substr(0, p)) + "VORLA";
  where.header_path = where.folder + "\\" + std::string(dir_file_path.substr(p)) + ".VRL";
  return where;
}

void MakeHeaderPath(RunState& run) {
  const HeaderLocation where = HeaderLocationOf(run.DirFilePath);
  run.HeaderPath = where.header_path;
  if (run.fs.DirExists(where.folder)) return;
  if (run.fs.MakeDir(where.folder) != 0) {
    run.console.Locate(15, 25);
    run.console.Message("Subdirectory could not be created");
  }
}

void CheckListingState(RunState& run, const HostStat* header) {
  const std::optional<std::string> host = run.fs.HostPath(run.HeaderPath);
  bool written = host && run.HeadersWritten.count(*host) != 0;
  if (!written && host) {
    // The same file however it is reached (a linked folder, another spelling of a link).
    const std::optional<HostStat> st =
        header != nullptr ? std::optional<HostStat>(*header) : run.fs.Snapshot(run.HeaderPath);
    written = st && st->inode != 0 && run.HeaderFilesWritten.count({st->device, st->inode}) != 0;
  }
  run.ListingState = written ? 2 : 1;
}

void ShowDirectoryProgress(Console& console, std::string_view config_file_name,
                           std::string_view conf_name_field, std::string_view dir_file_path,
                           int dir_number, std::string_view dir_description,
                           std::string_view header_path) {
  std::string header_field(header_path);
  if (header_field.size() < kHeaderPathField) header_field.resize(kHeaderPathField, ' ');
  std::string path_field(dir_file_path);
  const size_t path_width = dir_number < kRecentUploads ? kListPathField : kUploadPathField;
  if (path_field.size() < path_width) path_field.resize(path_width, ' ');
  console.PrintAt(7, 33, 13, 9, config_file_name);
  console.PrintAt(9, 31, 14, 9, conf_name_field);
  console.PrintAt(10, 31, 14, 9, path_field);
  console.PrintAt(11, 31, 14, 9, dir_description);
  console.PrintAt(12, 31, 14, 9, header_field);
  console.PrintAt(15, 25, 14, 9, "Processing Directory Listings     ");
  console.SetColours(7, 0);
}

void LogNoDirFile(RunState& run, FilePresence presence) {
  // One that the open could not find may be there all the same: the sysop is told what it is.
  // (A blank path names nothing, not the current folder.)
  const bool named = run.DirFilePath.find_first_not_of(' ') != std::string::npos;
  const std::optional<HostStat> there =
      named && presence == FilePresence::kMissing ? run.fs.Snapshot(run.DirFilePath) : std::nullopt;
  if (there && (there->is_dir || there->is_other)) {
    run.log.LogNotAPlainFile(run.DirFilePath);
  } else if (there) {
    run.log.LogUnreadable(run.DirFilePath);
  } else {
    run.log.LogMissingFile(run.DirFilePath);
  }
}

namespace {

// Commits a rewrite, the wait for its writers left to `wait`; true when it is settled (else
// it waits for writers still). What became of it goes into the run log.
bool CommitRewrite(RunState& run, RunState::PendingRewrite& pending, bool wait) {
  ListingSectionOutcome outcome;
  pending.rewrite->Commit(&outcome, wait);
  if (outcome.writers_hold) return false;
  // Left as it stands for this run, and maintained by a later one.
  if (outcome.held_open) run.log.LogHeldOpen(pending.dir_file_path);
  if (outcome.owner_not_kept) run.log.LogOwnerNotKept(pending.dir_file_path);
  if (outcome.rewritten && !pending.backup_to_remove.empty()) {
    run.fs.DeleteFile(pending.backup_to_remove);
  }
  return true;
}

// Asks the rewrites that wait for writers again; `wait`: the last time, waiting out what is
// left of the run's one wait for writers.
void RetryWaitingRewrites(RunState& run, bool wait) {
  std::vector<RunState::PendingRewrite>& waiting = run.waiting_rewrites;
  waiting.erase(
      std::remove_if(waiting.begin(), waiting.end(),
                     [&](RunState::PendingRewrite& p) { return CommitRewrite(run, p, wait); }),
      waiting.end());
}

}  // namespace

void SettlePendingRewrite(RunState& run) {
  RetryWaitingRewrites(run, false);
  RunState::PendingRewrite pending = std::exchange(run.pending_rewrite, {});
  if (pending.rewrite == nullptr) return;
  // A DIR file a writer holds does not hold the run up: it is asked again later.
  if (!CommitRewrite(run, pending, false)) run.waiting_rewrites.push_back(std::move(pending));
}

void SettleWaitingRewrites(RunState& run) {
  constexpr std::chrono::milliseconds kLookAgain(20);
  while (!run.waiting_rewrites.empty()) {
    const auto now = std::chrono::steady_clock::now();
    const auto deadline = run.fs.WriterWaitDeadline();
    RetryWaitingRewrites(run, now >= deadline);
    if (!run.waiting_rewrites.empty() && now < deadline) {
      PauseFor(std::min<std::chrono::steady_clock::duration>(kLookAgain, deadline - now));
    }
  }
  run.fs.SyncFolders();  // the DIR files replaced since their conference's end
}

void DirectoryPass(RunState& run) {
  const Settings& settings = run.settings;
  const bool listings = settings.build_listings;
  DirCounters& counters = run.counters;

  if (run.DirNumber < kRecentUploads) MakeHeaderPath(run);
  ShowDirectoryProgress(run.console, run.ConfigFileName,
                        run.record.Field(conf_field::kName, conf_field::kNameWidth),
                        run.DirFilePath, run.DirNumber, run.DirDescription, run.HeaderPath);
  // What a node wrote to its old file after an earlier run replaced it goes in first.
  if (!run.DirFilePath.empty()) run.fs.hold_overs().TakeOver(run.DirFilePath);
  // One look at each file serves every question of the pass about it: presence, time stamp,
  // identity. (An empty path names no file.)
  DosFs::FileStamp dir = run.fs.Stamp(run.DirFilePath);
  // A DIR file that the last directory's rewrite replaces is read as replaced.
  if (run.pending_rewrite.rewrite && dir.status &&
      run.pending_rewrite.rewrite->Replaces(*dir.status)) {
    SettlePendingRewrite(run);
    dir = run.fs.Stamp(run.DirFilePath);
  }
  // One that waits for writers is committed now, within the run's one wait, or given up:
  // this pass reads the file as it stands.
  if (dir.status) {
    std::vector<RunState::PendingRewrite>& waiting = run.waiting_rewrites;
    for (auto it = waiting.begin(); it != waiting.end();) {
      if (!it->rewrite->Replaces(*dir.status)) {
        ++it;
        continue;
      }
      // What is left of the run's one wait for writers is waited for here.
      if (!CommitRewrite(run, *it, true)) run.log.LogHeldOpen(it->dir_file_path);
      it = waiting.erase(it);
      dir = run.fs.Stamp(run.DirFilePath);
    }
  }
  std::optional<DosFs::FileStamp> header;
  if (run.DirNumber < kRecentUploads && run.StatsFileExisted &&
      dir.presence == FilePresence::kData) {
    header = run.fs.Stamp(run.HeaderPath);
    run.CountSource = CountSourceOf(dir, *header);
  }
  if (run.ConfIndex > 1) {
    CheckListingState(run, header && header->status ? &*header->status : nullptr);
  }
  // A directory listed earlier in this run has a fresh header file, which says nothing of
  // this conference's stored record: it is counted, so that every conference shows and
  // stores the same counts.
  if (run.ListingState == 2) run.CountSource = 0;

  if (dir.presence != FilePresence::kData) {
    SettlePendingRewrite(run);
    LogNoDirFile(run, dir.presence);
    return;
  }

  // New entries are picked from the lines of the first read of the DIR file in this pass.
  NewFilesListing* const new_files = NewFilesOf(run);
  DirLineWatcher* watcher = new_files;
  if (new_files) new_files->BeginDirectory(DirTitleOf(run));

  if (run.ListingState < 2 && run.DirNumber < kPrivateUploads && listings && run.listing) {
    run.listing->index().Line(IndexEntryLine(run.DirDescription, run.ListingPage + 1));
  }

  // Stored counts that cannot be used (never written, damaged) are replaced by a count.
  if (run.CountSource == 1 && run.DirNumber < kRecentUploads &&
      !TransferDirStats(*run.stats_file, 1, run.DirNumber, &counters)) {
    run.CountSource = 0;
  }
  if (run.CountSource == 0) {
    // The plan's count of the same file serves when the pass still finds it as the plan
    // read it; the lines a watcher needs then come from the listing pass's read, as they do
    // when the statistics file gives the counts. Any other file is counted here.
    if (!TakePlannedCount(run, dir)) {
      CountDirStatus(run.fs, run.console, run.DirFilePath, counters, run.ShareLoaded, watcher);
      watcher = nullptr;
    }
    if (run.DirNumber < kRecentUploads)
      TransferDirStats(*run.stats_file, 0, run.DirNumber, &counters);
  }

  // The web pages know a directory by its header file, as the check above does.
  std::string web_key;
  if (run.web) web_key = run.fs.HostPath(run.HeaderPath).value_or(run.HeaderPath);
  if (run.web && run.ListingState == 2 && run.DirNumber <= kRecentUploads) {
    run.web->LinkDirectory(run.DirDescription, counters, web_key);
  }
  if (run.ListingState == 2) LinkCatalogueDirectory(run);

  if (run.ListingState < 2) {
    const bool on_web = run.web && run.DirNumber <= kRecentUploads;
    StringSink header_text;
    RememberHeaderWritten(
        run,
        WriteDirHeader(run.fs, run.console, run.clock, settings, run.DirDescription, run.HeaderPath,
                       counters, run.DirNumber, run.ConfIndex, on_web ? &header_text : nullptr));
    run.DirTitle = DirTitleOf(run);
    EntryLineSink* web_page = nullptr;
    if (on_web) {
      web_page = run.web->BeginDirectory(
          run.DirNumber, run.DirDescription, run.DirTitle, header_text.text(), counters, web_key,
          OnBoardNewFiles(run) ? WebListing::NewFilesShare::kListed
                               : WebListing::NewFilesShare::kLeftOut);
    }
    const bool listed = listings && run.DirNumber <= kRecentUploads && run.listing;
    if (listed) {
      WriteListingSectionHeader(run.listing->body(), counters, run.DirTitle, &run.PageLines,
                                settings);
    }
    ListingSectionOutcome outcome;
    std::unique_ptr<PendingDirRewrite> rewrite;
    ListingSectionArgs args;
    args.dir_file_path = run.DirFilePath;
    args.header_path = run.HeaderPath;
    args.dir_number = run.DirNumber;
    args.body = listed ? &run.listing->body() : nullptr;
    args.copy = CatalogueDirectory(run, web_page);
    args.watcher = watcher;
    args.pending = &rewrite;
    run.ListingState = WriteListingSection(run.fs, run.console, settings, args, &run.PageLines,
                                           &run.ListingPage, &outcome);
    if (on_web) run.web->EndDirectory();
    EndCatalogueDirectory(run);
    // The last directory's rewrite has had this one's work to reach the disk.
    SettlePendingRewrite(run);
    // Left as it stands for this run, and maintained by a later one.
    if (outcome.backup_is_dir_file) run.log.LogBackupIsDirFile(run.DirFilePath);
    if (outcome.read_only) run.log.LogReadOnly(run.DirFilePath);
    if (outcome.too_large) run.log.LogTooLarge(run.DirFilePath);
    if (outcome.linked_outside) run.log.LogLinkedOutside(run.DirFilePath);
    if (rewrite) {
      // With the clean-up switch "N" the backup of a DIR file rewritten in this pass goes; a
      // failed backup, a file without entries and one the host changed meanwhile keep theirs.
      const bool remove = run.ListingState == 1 && settings.remove_backups;
      run.pending_rewrite = {std::move(rewrite), run.DirFilePath,
                             remove ? outcome.backup_path : std::string()};
    }
  }

  if (new_files) new_files->EndDirectory();

  if (run.DirNumber < kPrivateUploads && settings.write_dir_menus) {
    WriteSummaryLine(run.dir_menu.get(), settings.write_bulletin ? run.bulletin.get() : nullptr,
                     settings, run.DirDescription, counters, run.DirSequence);
  }

  if (run.ListingState < 2) {
    counters.DirBytes[kSlotTotal] += WholeKilobytes(counters.DirBytes[kSlotOnline]);
    counters.DirFiles[kSlotTotal] += counters.DirFiles[kSlotOnline];
  }
  counters.ClearDirectory();
}
