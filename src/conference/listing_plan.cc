#include "conference/listing_plan.h"

#include <climits>
#include <set>
#include <string>

#include "conference/conference_pass.h"
#include "conference/directory_pass.h"
#include "conference/section_page_store.h"
#include "dirfile/status_count.h"
#include "dos/unforeseen_error.h"
#include "report/listing_body.h"
#include "report/listing_index.h"

namespace {

// How much of each DIR file the host is asked to bring in ahead; its own read-ahead brings
// the rest as the file is read.
constexpr uint64_t kReadAhead = 4 << 20;

bool HasData(DosFs& fs, std::string_view path) {
  return path.find_first_not_of(' ') != std::string_view::npos &&
         fs.FilePresent(path) == FilePresence::kData;
}

class Planner {
 public:
  Planner(RunState& run, SectionPageStore& store) : run_(run), fs_(run.fs), store_(store) {}

  void Conference(int conf_index, char selector) {
    ConferenceRecord record;
    ReadConferenceRecord(*run_.conference_file, conf_index, run_.ConfRecordLength, &record);
    const std::string conf_name =
        TrimTrailing(record.Field(conf_field::kName, conf_field::kNameWidth));
    const std::string dir_list_path =
        TrimTrailing(record.Field(conf_field::kDirList, conf_field::kDirListWidth));
    if (!HasData(fs_, dir_list_path)) return;
    if (conf_index == 1) selector = 'X';

    StringSink index;
    int64_t page = 0;
    if (selector == 'X') {
      if (conf_index == 1) {
        WriteAllFilesIndexHead(index);
      } else {
        WriteConferenceSeparator(index, conf_name);
      }
      page = all_files_page_;
    } else {
      WriteOwnIndexHead(index);
    }
    try {
      std::unique_ptr<RandomFile> dir_list = fs_.OpenRandom(dir_list_path, DosFs::Access::kRead);
      const int dir_count = DirListCount(*dir_list);
      const Settings& settings = run_.settings;
      // The conference's DIR files are read in this order, by the plan or by the passes: the
      // host may bring them in from the disk meanwhile.
      for (int n = 1; n <= dir_count; ++n) {
        fs_.WillRead(ReadDirListEntry(*dir_list, n).dir_file_path, kReadAhead);
      }
      for (const int n : {kRecentUploads, kPrivateUploads}) {
        if (n == kRecentUploads ? settings.recent_uploads : settings.private_uploads) {
          fs_.WillRead(UploadDirFilePath(record, n), kReadAhead);
        }
      }
      for (int n = 1; n <= dir_count; ++n) {
        const DirListEntry entry = ReadDirListEntry(*dir_list, n);
        Directory(conf_index, n, entry.dir_file_path, entry.dir_description,
                  HeaderLocationOf(entry.dir_file_path).header_path, &index, &page);
      }
      dir_list->Close();
      for (int n = kRecentUploads; n <= kPrivateUploads; ++n) {
        if (n == kRecentUploads && !settings.recent_uploads) n = kPrivateUploads;
        if (n == kPrivateUploads && !settings.private_uploads) break;
        const std::string path = UploadDirFilePath(record, n);
        std::string description = conf_name;
        if (n == kRecentUploads) {
          description += " Recent Uploads";
          if (conf_name.size() < 19) description.append(19 - conf_name.size(), ' ');
        }
        Directory(conf_index, n, path, description, path + ".VRL", &index, &page);
      }
    } catch (const UnforeseenError&) {
      // The pass meets the same failure; until then what it writes corrects the plan.
    }
    if (selector == 'X') {
      run_.PlannedAllFilesIndex += index.text();
      all_files_page_ = page;
    } else {
      run_.PlannedOwnIndexes[conf_index] = index.text();
    }
  }

 private:
  // One directory as the directory pass takes it: listed unless its DIR file is missing
  // or empty, or this run has already listed it (its header file) in an earlier conference.
  void Directory(int conf_index, int dir_number, const std::string& dir_file_path,
                 const std::string& dir_description, const std::string& header_path,
                 StringSink* index, int64_t* page) {
    const std::string key = HeaderKey(header_path);
    if (conf_index > 1 && headers_.count(key) != 0) return;
    if (dir_file_path.find_first_not_of(' ') == std::string::npos) return;
    const std::optional<int64_t> pages = SectionPagesOf(dir_file_path, dir_number);
    if (!pages) return;
    headers_.insert(key);
    if (dir_number < kPrivateUploads) index->Line(IndexEntryLine(dir_description, *page + 1));
    *page += *pages;
  }

  // The pages a listed DIR file's section takes (none for Private Uploads, which no
  // listing shows), or nothing when the file holds no data. A file unchanged since the
  // last run is only looked at; any other is read, in one open that also tells whether it
  // holds data.
  std::optional<int64_t> SectionPagesOf(const std::string& dir_file_path, int dir_number) {
    const std::optional<HostStat> before = fs_.Snapshot(dir_file_path);
    const bool plain_file = before && !before->is_dir && !before->is_other && before->size > 0;
    if (plain_file && dir_number <= kRecentUploads) {
      if (const std::optional<int64_t> known = store_.Find(*before)) {
        store_.Note(*before, *known);
        return known;
      }
    }
    uint64_t size = 0;
    std::unique_ptr<LineReader> dir_file = fs_.OpenLinesIfPresent(dir_file_path, &size);
    if (dir_file == nullptr || size == 0) return std::nullopt;
    if (dir_number > kRecentUploads) {
      dir_file->Close();
      return 0;
    }
    // The directory pass counts the file's entries by status unless the statistics file
    // knows them: taken here in the same read, they spare it a read of its own.
    DirCounters counts;
    DirStatusTally tally(counts);
    const int64_t pages = CountSectionPages(*dir_file, &tally);
    // Every byte the open found, no more and no fewer: nobody appended during the read.
    const bool read_as_found = dir_file->text_ended() || dir_file->consumed() == size;
    dir_file->Close();
    if (plain_file && before->size == size) {
      store_.Note(*before, pages);
      if (read_as_found) run_.PlannedDirCounts[dir_file_path] = {*before, counts};
    }
    return pages;
  }

  // The header file as the directory pass tells it from others: a header file not yet
  // written is found by the pass, once written, however the case of its name is spelt.
  std::string HeaderKey(const std::string& header_path) {
    std::optional<std::string> host = fs_.HostPath(header_path);
    std::string key = host ? *host : "?" + header_path;
    for (char& c : key) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return key;
  }

  RunState& run_;
  DosFs& fs_;
  SectionPageStore& store_;
  std::set<std::string> headers_;  // the header files the run will write
  int64_t all_files_page_ = 0;
};

}  // namespace

void PlanListings(RunState& run) {
  run.PlannedAllFilesIndex.clear();
  run.PlannedOwnIndexes.clear();
  run.PlannedDirCounts.clear();
  if (!run.settings.build_listings) return;
  SectionPageStore store(run.ConfigNumber);
  store.Load(run.fs);
  Planner planner(run, store);
  uint64_t count = run.selection_file->Length();
  if (count > INT_MAX) count = INT_MAX;
  for (uint64_t index = 1; index <= count; ++index) {
    char selector = 0;
    if (run.selection_file->ReadAt(index - 1, &selector, 1) == 0) selector = 0;
    if (selector != 'X' && selector != 'Y') continue;
    try {
      planner.Conference(static_cast<int>(index), selector);
    } catch (const UnforeseenError&) {
      // As above: left to the pass.
    }
  }
  store.Save(run.fs);
}
