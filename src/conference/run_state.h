// The run state: one instance for the whole run, set by the part that owns each field and
// read by the parts it calls. Field names are the run's own names for them. The open files
// are kept here by their file numbers, so either stop can close them in order.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/conference_file.h"
#include "base/run_stamp.h"
#include "base/settings.h"
#include "conference/run_log.h"
#include "dirfile/dir_counters.h"
#include "dirfile/maintained_dir.h"
#include "dos/dos_fs.h"
#include "host/clock.h"
#include "report/catalogue_json.h"
#include "report/dupes_report.h"
#include "report/entry_fan_out.h"
#include "report/listing_file.h"
#include "report/new_files.h"
#include "report/search_page.h"
#include "report/web_listing.h"
#include "screen/console.h"

struct RunState {
  RunState(DosFs& fs_in, Console& console_in, Clock& clock_in)
      : fs(fs_in), console(console_in), clock(clock_in) {}

  DosFs& fs;
  Console& console;
  Clock& clock;

  // Run control.
  std::string ConfigFileName = "VORLA.CNF";
  std::string SelectionFileName = "CONF.VRL";
  int ConfigNumber = 0;
  bool AllFilesRequest = false;
  bool MonoRequest = false;
  bool WebRequest = false;  // /HTML: the web copy of the listings
  std::string WebFolder;    // its folder, a DOS path
  bool ShareLoaded = false;
  int RunWeekday = 1;  // 1 = Sunday .. 7 = Saturday
  RunStamp Stamp{};
  Settings settings;
  int StopCode = 0;
  int NewFilesDays = 0;           // /NEW:nn; 0 when NEWFILES.TXT is not asked for
  bool ZipRequest = false;        // /ZIP
  bool CatalogueRequest = false;  // /JSON: files.json
  std::string CatalogueFolder;    // its folder, a DOS path (empty: the current folder)
  bool DupesRequest = false;      // /DUPES: DUPES.TXT, and dupes.html with /HTML
  // What the run went past that its log has no entry for, in the words of the summary on
  // standard error ("Selection File Not Found, Made Empty CONF.VRL"); see RunLog::Warnings.
  std::vector<std::string> Warnings;
  // The line an orderly stop leaves on standard error (ErrorStop): what stopped the run,
  // with the host path and the reason.
  std::string StopReport;

  // The conference being processed.
  int ConfIndex = 0;  // 1 = the main board
  char ConfSelector = 0;
  int ConfRecordLength = 0;
  ConferenceRecord record;
  std::string ConfName, DirListPath, DirMenuPath;

  // The directory being processed.
  int DirCount = 0;
  int DirNumber = 0;  // 1..DirCount, 1000 Recent Uploads, 1001 Private Uploads
  int DirSequence = 0;
  std::string DirFilePath, DirDescription, DirTitle, HeaderPath;
  int ListingState = 1;
  int CountSource = 0;
  bool StatsFileExisted = false;
  DirCounters counters;
  int64_t ListingPage = 0;
  int64_t AllFilesPage = 0;
  int PageLines = 0;
  // The listing indexes as worked out before the conference loop, so that each listing's
  // index can go in front of its body (PlanListings): ALLFILES.TXT's, and each "Y"
  // conference's by ConfIndex.
  std::string PlannedAllFilesIndex;
  std::map<int, std::string> PlannedOwnIndexes;
  // The status counts of the DIR files the plan read whole, by the DIR path as the passes
  // name it, with the file as the plan found it before reading it: the directory pass takes
  // them in place of a count of its own while its own look finds the same file.
  struct PlannedCount {
    HostStat file;
    DirCounters counts;  // slots 1-3, counted from zero
  };
  std::map<std::string, PlannedCount> PlannedDirCounts;

  // Header files this run has written, by host path and by file identity (device, inode),
  // so that one reached through a linked folder counts too: a directory whose header file
  // is in here was already listed in this run.
  std::set<std::string> HeadersWritten;
  std::set<std::pair<uint64_t, uint64_t>> HeaderFilesWritten;

  // The maintained form of the last directory's DIR file, on its way to the disk: it takes
  // the DIR file's place while the next directory is worked on (SettlePendingRewrite).
  struct PendingRewrite {
    std::unique_ptr<PendingDirRewrite> rewrite;
    std::string dir_file_path;     // for the run log
    std::string backup_to_remove;  // goes once the DIR file is replaced (clean-up switch "N")
  };
  PendingRewrite pending_rewrite;
  // Rewrites of DIR files that a writer held when they were to be put in place: asked again
  // at each later settle and at the run's end (SettleWaitingRewrites), so that the waits
  // for writers overlap the run's work and one another.
  std::vector<PendingRewrite> waiting_rewrites;

  // Open files by number.
  std::unique_ptr<RandomFile> conference_file;  // #1
  std::unique_ptr<RandomFile> selection_file;   // #2
  std::unique_ptr<RandomFile> dir_list_file;    // #3
  std::unique_ptr<PublishedFile> bulletin;      // #4
  std::unique_ptr<PublishedFile> dir_menu;      // #5
  // #6 and #10, the listing body and index, are the body and index of the listing the
  // conference writes: ALLFILES.TXT, open from the first "X" conference to the end of the
  // run, or a "Y" conference's own <name>.TXT.
  ListingFile* listing = nullptr;
  std::unique_ptr<ListingFile> all_files_listing;
  std::unique_ptr<ListingFile> own_listing;
  std::unique_ptr<RandomFile> stats_file;      // #12
  RunLog log;                                  // #13
  std::unique_ptr<WebListing> web;             // the web pages, with /HTML
  std::unique_ptr<FileWriter> new_files_body;  // NEWFILES, the new-files listing's body
  std::unique_ptr<NewFilesListing> new_files;  // writes into new_files_body
  // The catalogues fed by the listing pass (catalogue_pass.h): files.json, the web pages'
  // search index, the duplicates table; the sink that hands each of them, and the web
  // page, the entry section; where each directory's entries went, by header file.
  std::unique_ptr<CatalogueJson> catalogue;
  std::unique_ptr<SearchIndex> search;
  std::unique_ptr<DupesTable> dupes;
  EntryLineFanOut entry_copies;
  std::map<std::string, std::pair<int, int>> CatalogueListedAt;
  // The listings and archives this run made, for the web pages to offer (DOS paths).
  std::vector<std::string> ListingsMade;
};
