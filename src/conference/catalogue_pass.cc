/*
 * Feeds the entry lines of each catalogued directory to up to three optional collectors (JSON
 * catalogue, search index, duplicates table) besides its web page, then publishes the results.
 * StartCatalogues creates the collectors in the run state, and a null pointer there means the
 * output is not wanted. Each directory is then opened by CatalogueDirectory and closed by
 * EndCatalogueDirectory, or only linked when its header file was listed before. FinishCatalogues
 * takes the collectors out of the run state, so it comes after the last directory.
 */
#include "conference/catalogue_pass.h"

#include <cstdint>

#include "base/conference_file.h"
#include "base/run_stamp.h"
#include "conference/listing_archive.h"

namespace {

constexpr int kRecentUploads = 1000;

// Days from 1 January 1899 to 1 January 1970.
constexpr int64_t k1899To1970 = 25932;

// The catalogues know a directory by its header file, as the check for one listed earlier
// in the run does.
std::string DirectoryKey(RunState& run) {
  // Without a host path the header path itself is the key, so a directory always has one.
  return run.fs.HostPath(run.HeaderPath).value_or(run.HeaderPath);
}

bool Catalogued(const RunState& run) {
  return run.DirNumber <= kRecentUploads && (run.catalogue || run.search || run.dupes);
}

}  // namespace

int UtcOffsetMinutes(Clock& clock) {
  const LocalTime now = clock.Now();
  const int64_t epoch = clock.NowEpoch();
  const int64_t days = int64_t{DayNumber(now.month, now.day, now.year)} - k1899To1970;
  const int64_t local = days * 86400 + now.hour * 3600 + now.minute * 60 + now.second;
  // The two looks at the clock may fall on either side of a second.
  const int64_t seconds = local - epoch;
  // Rounds to the nearest minute, away from zero by half a minute before the division truncates:
  // 7199 seconds gives 7229 / 60 = 120, and -18001 gives -18031 / 60 = -300.
  return static_cast<int>((seconds >= 0 ? seconds + 30 : seconds - 30) / 60);
}

void StartCatalogues(RunState& run, const std::string& catalogue_path) {
  if (run.CatalogueRequest) {
    run.catalogue = std::make_unique<CatalogueJson>(run.fs, catalogue_path, run.settings.bbs_name,
                                                    run.clock.Now(), UtcOffsetMinutes(run.clock));
  }
  // The index is stored among the web pages, so it exists only with them; the duplicates table
  // does not need them, as it also has a text listing.
  if (run.web)
    run.search = std::make_unique<SearchIndex>(run.fs, run.web->PagePath(kSearchIndexName));
  if (run.DupesRequest) run.dupes = std::make_unique<DupesTable>();
}

void CatalogueConference(RunState& run) {
  if (!run.catalogue) return;
  // The main board always goes into ALLFILES.TXT, whatever its byte says.
  const char selection = run.ConfIndex == 1 ? 'X' : run.ConfSelector;
  run.catalogue->BeginConference(run.ConfIndex - 1, run.ConfName, selection);
}

EntryLineSink* CatalogueDirectory(RunState& run, EntryLineSink* web_page) {
  // Cleared even for a directory that is not catalogued, or its lines would still reach the
  // previous directory's collectors.
  run.entry_copies.Clear();
  run.entry_copies.Add(web_page);
  if (!Catalogued(run)) return run.entry_copies.Sink();
  const int conf_number = run.ConfIndex - 1;
  // emplace keeps the first entry for a key: a header file shared by conferences 2 and 5 stays
  // recorded under 2, which is where later links point.
  run.CatalogueListedAt.emplace(DirectoryKey(run), std::make_pair(conf_number, run.DirNumber));
  const std::string page = WebPageName(conf_number, run.DirNumber, 1);
  if (run.catalogue) {
    run.entry_copies.Add(
        run.catalogue->BeginDirectory(run.DirNumber, run.DirDescription, run.counters));
  }
  if (run.search) {
    run.entry_copies.Add(run.search->BeginDirectory(run.DirTitle, page.substr(0, page.size() - 5)));
  }
  if (run.dupes) {
    run.entry_copies.Add(run.dupes->BeginDirectory(conf_number, run.ConfName, run.DirNumber,
                                                   run.DirDescription,
                                                   run.web ? page : std::string()));
  }
  return run.entry_copies.Sink();
}

void EndCatalogueDirectory(RunState& run) {
  // The copies are dropped before the collectors close their directory, so no further line is
  // passed to one already ended.
  run.entry_copies.Clear();
  if (run.catalogue) run.catalogue->EndDirectory();
  if (run.search) run.search->EndDirectory();
  if (run.dupes) run.dupes->EndDirectory();
}

// Only the JSON catalogue records the repeat, as a reference to the conference and directory
// numbers of the first listing; a header file not catalogued earlier gets no link.
void LinkCatalogueDirectory(RunState& run) {
  if (!run.catalogue || run.DirNumber > kRecentUploads) return;
  const auto listed = run.CatalogueListedAt.find(DirectoryKey(run));
  if (listed == run.CatalogueListedAt.end()) return;
  run.catalogue->LinkDirectory(run.DirNumber, run.DirDescription, run.counters,
                               listed->second.first, listed->second.second);
}

void FinishCatalogues(RunState& run) {
  if (run.catalogue) {
    std::unique_ptr<CatalogueJson> catalogue = std::move(run.catalogue);
    catalogue->Finish();
  }
  // Held in a local until the function ends, because the one sorted table serves both the text
  // listing and, when there are web pages, the HTML page.
  std::unique_ptr<DupesTable> dupes = std::move(run.dupes);
  if (dupes) {
    dupes->Sort();
    std::unique_ptr<PublishedFile> text = run.fs.Publish(kDupesListingName);
    dupes->WriteText(*text, run.settings, run.clock.Now());
    text->Close();
  }
  if (!run.web) return;
  const std::string board_html = HtmlText(TrimTrailing(run.settings.bbs_name));
  if (run.search) {
    std::unique_ptr<SearchIndex> search = std::move(run.search);
    search->Finish();
    std::unique_ptr<PublishedFile> page = run.fs.Publish(run.web->PagePath(kSearchPageName));
    page->Append(SearchPage(board_html));
    page->Close();
    run.web->AddIndexLink(kSearchPageName, "Search the files");
  }
  // A dupes.html of an earlier run that this one does not replace goes with the web pages'
  // clean-up.
  if (dupes) {
    std::unique_ptr<PublishedFile> html = run.fs.Publish(run.web->PagePath(kDupesPageName));
    dupes->WriteHtml(*html, board_html);
    html->Close();
    run.web->AddIndexLink(kDupesPageName, "Duplicate files");
  }
}

void RememberListingsMade(RunState& run, const std::string& listing) {
  run.ListingsMade.push_back(listing);
  if (run.ZipRequest) run.ListingsMade.push_back(ArchiveNameOf(listing));
}

// The listings and their archives must already be complete on disk, since their contents and
// lengths are read here.
void OfferListingsOnTheWeb(RunState& run) {
  if (!run.web) return;
  for (const std::string& listing : run.ListingsMade) {
    // A colon counts as a separator too, so both "C:\BBS\ALL.TXT" and "C:ALL.TXT" are offered as
    // "ALL.TXT".
    const size_t slash = listing.find_last_of("\\:/");
    const std::string name = slash == std::string::npos ? listing : listing.substr(slash + 1);
    // Published as the listings are: a copy that cannot be written stops the run.
    run.fs.JoinFiles({listing}, run.web->PagePath(name));
    run.web->AddDownload(name, static_cast<int64_t>(run.fs.FileLength(listing)));
  }
}
