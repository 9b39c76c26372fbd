#include "conference/listing_plan.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "conference/conference_pass.h"
#include "conference/directory_pass.h"
#include "conference/section_page_store.h"
#include "dirfile/status_count.h"
#include "host/parallel_work.h"
#include "host/unforeseen_error.h"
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

// A DIR file's section pages and status counts, taken on a thread of its own.
struct AheadCount {
  std::string host_path;
  bool done = false;  // counted to the end without a failure
  HostStat opened;    // the file as the count's open found it
  int64_t pages = 0;
  DirCounters counts;          // slots 1-3
  bool read_as_found = false;  // every byte the open found, no more and no fewer
};

// Counts the files on a few threads at once, each file on one; a file that fails is left
// for the plan to read itself, which then meets the failure in its own way.
void CountAhead(HostFs& host, std::vector<AheadCount>& files) {
  // The run's own thread only waits: its calls stay the same from one run to the next.
  ShareOutOnThreads(files.size(), 4, [&host, &files](size_t i) {
    AheadCount& file = files[i];
    try {
      std::unique_ptr<HostFile> open;
      if (host.Open(file.host_path, OpenMode::kRead, 0, &open) != 0) return;
      if (open->OpenedAs(&file.opened) != 0) return;
      LineReader reader(std::move(open), file.host_path);
      DirStatusTally tally(file.counts);
      file.pages = CountSectionPages(reader, &tally);
      file.read_as_found = reader.text_ended() || reader.consumed() == file.opened.size;
      reader.Close();
      file.done = true;
    } catch (const std::exception&) {
    }
  });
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
      std::vector<DirListEntry> entries;
      for (int n = 1, count = DirListCount(*dir_list); n <= count; ++n) {
        entries.push_back(ReadDirListEntry(*dir_list, n));
      }
      dir_list->Close();
      const Settings& settings = run_.settings;
      // The conference's DIR files are read in this order, by the plan or by the passes: the
      // host may bring them in from the disk meanwhile. Those the plan itself reads (all but
      // Private Uploads, which no listing shows) may be counted ahead, on several threads.
      std::vector<std::string> read_by_plan;
      read_by_plan.reserve(entries.size() + 1);
      for (const DirListEntry& entry : entries) read_by_plan.push_back(entry.dir_file_path);
      if (settings.recent_uploads)
        read_by_plan.push_back(UploadDirFilePath(record, kRecentUploads));
      for (const std::string& path : read_by_plan) fs_.WillRead(path, kReadAhead);
      if (settings.private_uploads) {
        fs_.WillRead(UploadDirFilePath(record, kPrivateUploads), kReadAhead);
      }
      if (fs_.host().ReadsInParallel()) CountConferenceAhead(conf_index, read_by_plan);

      for (size_t i = 0; i < entries.size(); ++i) {
        const DirListEntry& entry = entries[i];
        Directory(conf_index, static_cast<int>(i + 1), entry.dir_file_path, entry.dir_description,
                  HeaderLocationOf(entry.dir_file_path).header_path, &index, &page);
      }
      for (const int n : {kRecentUploads, kPrivateUploads}) {
        if (!(n == kRecentUploads ? settings.recent_uploads : settings.private_uploads)) continue;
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
    looks_.clear();  // a later conference looks again
    ahead_.clear();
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

  // The conference's DIR files that the plan is to read (not known to the store, not
  // listed by an earlier conference), counted on several threads at once before the plan
  // walks them in order. Their looks are kept for that walk.
  void CountConferenceAhead(int conf_index, const std::vector<std::string>& dir_file_paths) {
    std::vector<AheadCount> files;
    std::vector<std::string> paths;  // files[i]'s DIR path
    for (const std::string& path : dir_file_paths) {
      if (path.find_first_not_of(' ') == std::string::npos || looks_.count(path) != 0) continue;
      if (conf_index > 1 && headers_.count(HeaderKey(HeaderLocationOf(path).header_path)) != 0) {
        continue;
      }
      const std::optional<HostStat> before = fs_.Snapshot(path);
      looks_[path] = before;
      if (!before || before->is_dir || before->is_other || before->size == 0) continue;
      if (store_.Find(*before)) continue;
      if (std::optional<std::string> host = fs_.HostPath(path)) {
        AheadCount file;
        file.host_path = *host;
        files.push_back(std::move(file));
        paths.push_back(path);
      }
    }
    if (files.size() < 2) return;  // nothing to share out
    CountAhead(fs_.host(), files);
    for (size_t i = 0; i < files.size(); ++i) {
      if (files[i].done) ahead_[paths[i]] = std::move(files[i]);
    }
  }

  // The pages a listed DIR file's section takes (none for Private Uploads, which no
  // listing shows), or nothing when the file holds no data. A file unchanged since the
  // last run is only looked at; any other is read, in one open that also tells whether it
  // holds data.
  std::optional<int64_t> SectionPagesOf(const std::string& dir_file_path, int dir_number) {
    std::optional<HostStat> before;
    if (auto look = looks_.find(dir_file_path); look != looks_.end()) {
      before = look->second;
      looks_.erase(look);
    } else {
      before = fs_.Snapshot(dir_file_path);
    }
    const bool plain_file = before && !before->is_dir && !before->is_other && before->size > 0;
    if (plain_file && dir_number <= kRecentUploads) {
      if (const std::optional<int64_t> known = store_.Find(*before)) {
        store_.Note(*before, *known);
        return known;
      }
    }
    // Counted ahead, from the file as it was looked at.
    if (auto ahead = ahead_.find(dir_file_path); ahead != ahead_.end()) {
      const AheadCount counted = std::move(ahead->second);
      ahead_.erase(ahead);
      if (plain_file && dir_number <= kRecentUploads &&
          SameFileUnchanged(counted.opened, *before)) {
        store_.Note(*before, counted.pages);
        if (counted.read_as_found) run_.PlannedDirCounts[dir_file_path] = {*before, counted.counts};
        return counted.pages;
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
  // What CountConferenceAhead found, by the DIR path as the directory list names it.
  std::map<std::string, std::optional<HostStat>> looks_;
  std::map<std::string, AheadCount> ahead_;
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
