#include "conference/conference_pass.h"

#include <algorithm>
#include <climits>

#include "conference/catalogue_pass.h"
#include "conference/directory_pass.h"
#include "conference/listing_archive.h"
#include "conference/listing_files.h"
#include "conference/stats_file.h"
#include "dos/text_trim.h"
#include "host/unforeseen_error.h"
#include "report/dir_menu_header.h"
#include "report/summary_line.h"

namespace {

constexpr size_t kDirListRecordSize = 96;  // stored on disk; do not change
constexpr size_t kDirPathOffset = 0, kDirPathWidth = 30;
constexpr size_t kDirDescriptionOffset = 60, kDirDescriptionWidth = 34;
// Directory numbers 1000 and 1001 belong to the upload directories, so a directory list
// contributes at most 999 directories; records beyond would be taken for upload directories.
constexpr int kMaxListedDirectories = 999;
constexpr size_t kRecentNameField = 19;

// An empty path names no file.
bool HasData(DosFs& fs, std::string_view path) {
  return !path.empty() && fs.FilePresent(path) == FilePresence::kData;
}

// An upload DIR path as the file layer reads it: up to its first NUL, trailing blanks
// removed. Bytes after a NUL (the tail of an older, longer path) would otherwise follow it
// into the header path, which the file layer would cut back to the DIR file's own name.
std::string UploadPathField(const ConferenceRecord& record, size_t offset, size_t width) {
  const std::string field = record.Field(offset, width);
  return TrimTrailing(std::string_view(field).substr(0, field.find('\0')));
}

void ReadDirListRecord(RunState& run, int dir_number) {
  DirListEntry entry = ReadDirListEntry(*run.dir_list_file, dir_number);
  run.DirFilePath = std::move(entry.dir_file_path);
  run.DirDescription = std::move(entry.dir_description);
}

// The Recent Uploads (1000) and Private Uploads (1001) directories, with the conference
// totals written just before Private Uploads.
void UploadDirectories(RunState& run) {
  const Settings& settings = run.settings;
  for (run.DirNumber = kRecentUploads; run.DirNumber <= kPrivateUploads; ++run.DirNumber) {
    run.CountSource = 0;
    ++run.DirSequence;
    if (run.DirNumber == kRecentUploads && !settings.recent_uploads)
      run.DirNumber = kPrivateUploads;
    if (run.DirNumber == kPrivateUploads) {
      WriteConferenceTotals(settings.write_dir_menus ? run.dir_menu.get() : nullptr,
                            settings.write_bulletin ? run.bulletin.get() : nullptr, settings,
                            run.counters, run.ConfIndex);
      run.counters.DirBytes[kSlotTotal] = 0;
      run.counters.DirFiles[kSlotTotal] = 0;
      if (!settings.private_uploads) break;
    }
    run.ListingState = 1;
    const bool recent = run.DirNumber == kRecentUploads;
    const std::string folder_path = UploadDirFilePath(run.record, run.DirNumber);
    run.DirFilePath = folder_path;
    run.HeaderPath = folder_path + ".VRL";
    if (recent) {
      run.DirDescription = run.ConfName + " Recent Uploads";
      if (run.ConfName.size() < kRecentNameField) {
        run.DirDescription.append(kRecentNameField - run.ConfName.size(), ' ');
      }
    } else {
      run.DirDescription = run.ConfName + " Private Uploads";
    }
    if (!HasData(run.fs, run.DirFilePath)) {
      SettlePendingRewrite(run);
      LogNoDirFile(run, run.fs.FilePresent(run.DirFilePath));
      continue;
    }
    DirectoryPass(run);
  }
}

// Closes the conference's files; the directory menu is published with what it holds.
void CloseConferenceFiles(RunState& run) {
  if (run.dir_list_file) run.dir_list_file->Close();
  run.dir_list_file.reset();
  if (run.dir_menu) run.dir_menu->Close();
  run.dir_menu.reset();
  run.listing = nullptr;  // finished by the join (own listing) or at the end of the run
  if (run.stats_file) run.stats_file->Close();
  run.stats_file.reset();
}

}  // namespace

void ConferencePass(RunState& run) {
  const Settings& settings = run.settings;
  // A record that cannot be read in full comes back as blanks: it names no directory list,
  // so the conference is skipped with its missing-file entry below.
  ReadConferenceRecord(*run.conference_file, run.ConfIndex, run.ConfRecordLength, &run.record);
  run.ConfName = TrimTrailing(run.record.Field(conf_field::kName, conf_field::kNameWidth));
  run.DirListPath = TrimTrailing(run.record.Field(conf_field::kDirList, conf_field::kDirListWidth));
  run.DirMenuPath = TrimTrailing(run.record.Field(conf_field::kDirMenu, conf_field::kDirMenuWidth));

  if (!HasData(run.fs, run.DirListPath)) {
    run.log.LogMissingFile(run.DirListPath);
    return;
  }

  if (settings.write_dir_menus) {
    run.dir_menu = run.fs.Publish(run.DirMenuPath);
    WriteDirMenuHeader(*run.dir_menu, run.fs, run.clock, run.record, settings, run.ConfIndex);
  }
  if (settings.write_bulletin && run.bulletin) WriteConferenceHeading(*run.bulletin, run.ConfName);
  run.dir_list_file = run.fs.OpenRandom(run.DirListPath, DosFs::Access::kRead);
  ProtectDirFiles(run.fs, *run.dir_list_file, run.record);
  if (run.dir_menu) run.dir_menu->RefuseIfOverDirFile();
  if (settings.build_listings && run.ConfIndex == 1) run.ConfSelector = 'X';
  OpenListingFiles(run);
  OpenStatsFile(run);
  run.log.LogConferenceEvent(run.clock, run.ConfName, 1);
  if (run.web) run.web->BeginConference(run.ConfIndex - 1, run.ConfName);
  CatalogueConference(run);

  run.DirCount = DirListCount(*run.dir_list_file);
  run.DirSequence = 0;
  run.counters.DirBytes[kSlotTotal] = 0;
  run.counters.DirFiles[kSlotTotal] = 0;
  for (run.DirNumber = 1; run.DirNumber <= run.DirCount; ++run.DirNumber) {
    run.CountSource = 0;
    run.DirSequence = run.DirNumber;
    run.ListingState = 1;
    ReadDirListRecord(run, run.DirNumber);
    DirectoryPass(run);
  }
  UploadDirectories(run);
  SettlePendingRewrite(run);
  run.fs.SyncFolders();  // the DIR files replaced in this conference survive a power loss

  run.log.LogConferenceEvent(run.clock, run.ConfName, 2);
  HandOverPages(run);
  CloseConferenceFiles(run);
  if (run.ConfSelector == 'Y' && settings.build_listings) {
    JoinConferenceListing(run);
    if (run.ZipRequest) ArchiveListing(run.fs, ListingStem(run.ConfName) + ".TXT");
    RememberListingsMade(run, ListingStem(run.ConfName) + ".TXT");
  }
}

void WriteConferenceHeading(ByteSink& bulletin, std::string_view conf_name) {
  std::string heading(conf_name);
  if (conf_name != "Main Board") heading += " Conference";
  if (heading.size() < 19) heading.resize(19, ' ');
  bulletin.Line("");
  bulletin.Line(heading);
  bulletin.Line("-------------------");
  bulletin.Line("");
}

void ProtectDirFiles(DosFs& fs, RandomFile& dir_list, const ConferenceRecord& record) {
  const int count = DirListCount(dir_list);
  for (int n = 1; n <= count; ++n) {
    const std::string path = TrimTrailing(ReadDirListEntry(dir_list, n).dir_file_path);
    if (!path.empty()) fs.ProtectDirFile(path);
  }
  for (const int number : {kRecentUploads, kPrivateUploads}) {
    const std::string path = UploadDirFilePath(record, number);
    if (!path.empty()) fs.ProtectDirFile(path);
  }
}

void ProtectRunDirFiles(RunState& run) {
  const uint64_t count = std::min<uint64_t>(run.selection_file->Length(), INT_MAX);
  for (uint64_t index = 1; index <= count; ++index) {
    char selector = 0;
    if (run.selection_file->ReadAt(index - 1, &selector, 1) == 0) continue;
    if (selector != 'X' && selector != 'Y') continue;
    ConferenceRecord record;
    ReadConferenceRecord(*run.conference_file, static_cast<int>(index), run.ConfRecordLength,
                         &record);
    const std::string list =
        TrimTrailing(record.Field(conf_field::kDirList, conf_field::kDirListWidth));
    if (list.empty() || run.fs.FilePresent(list) != FilePresence::kData) continue;
    // A list that cannot be read here stops the run in its own conference pass.
    try {
      std::unique_ptr<RandomFile> file = run.fs.OpenRandom(list, DosFs::Access::kRead);
      ProtectDirFiles(run.fs, *file, record);
      file->Close();
    } catch (const UnforeseenError&) {
    }
  }
}

int DirListCount(RandomFile& dir_list) {
  return static_cast<int>(
      std::min<uint64_t>(dir_list.Length() / kDirListRecordSize, kMaxListedDirectories));
}

DirListEntry ReadDirListEntry(RandomFile& dir_list, int dir_number) {
  char record[kDirListRecordSize];
  const uint64_t offset = static_cast<uint64_t>(dir_number - 1) * kDirListRecordSize;
  const size_t got = dir_list.ReadAt(offset, record, kDirListRecordSize);
  std::fill(record + got, record + kDirListRecordSize, ' ');  // the file shrank meanwhile
  DirListEntry entry;
  // As in a DOS string, a NUL ends the path: what follows it (the tail of an older, longer
  // path) is no part of it anywhere, the screen included.
  std::string_view path(record + kDirPathOffset, kDirPathWidth);
  entry.dir_file_path = WithoutTrailingBlanks(path.substr(0, path.find('\0')));
  entry.dir_description.assign(record + kDirDescriptionOffset, kDirDescriptionWidth);
  return entry;
}

std::string UploadDirFilePath(const ConferenceRecord& record, int dir_number) {
  return dir_number == kRecentUploads
             ? UploadPathField(record, conf_field::kUploadDir, conf_field::kUploadDirWidth)
             : UploadPathField(record, conf_field::kPrivateDir, conf_field::kPrivateDirWidth);
}
