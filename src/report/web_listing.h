// The web copy of the listings: a static site in one folder with index.html, one page (or
// several, for a large directory) per listed directory and one style sheet, the board's
// colours and box drawing shown as the callers see them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/settings.h"
#include "dirfile/dir_counters.h"
#include "dirfile/new_entry.h"
#include "dos/dos_fs.h"
#include "host/clock.h"
#include "report/html_text.h"
#include "report/listing_body.h"

// Lines of a directory's entry section on one page; a larger section goes on over more pages.
inline constexpr int kWebPageLines = 2000;

inline constexpr char kWebIndexName[] = "index.html";
inline constexpr char kWebStyleName[] = "vorla.css";
inline constexpr char kWebNewFilesName[] = "new.html";

// The page file name of a directory: "c" + conference number + "-d" + directory number, a
// later page adding "-" + its number (page 1 has none): c0-d7.html, c2-d1000-3.html.
std::string WebPageName(int conf_number, int dir_number, int page);

// `name` in the DOS folder `folder` (the current folder when empty).
std::string JoinDosPath(const std::string& folder, std::string_view name);

// The head of a page of the site, up to and including "<body>", with its title (HTML text).
std::string WebPageHead(std::string_view title);

// The style sheet: monospace text, the PC palette.
std::string WebStyleSheet();

// new.html: the new entries of every directory shown, with their continuation lines, under
// a heading per directory linking its page, and a closing count. Written while the pages
// are; published by Finish, dropped when the run stops before.
class WebNewFiles {
 public:
  WebNewFiles(DosFs& fs, const std::string& path, const std::string& board_html,
              const NewFilesWindow& window);
  ~WebNewFiles();
  void BeginDirectory(std::string title_html, std::string page);
  void EntryLine(std::string_view line);
  void EndDirectory();
  void Finish();

 private:
  std::unique_ptr<PublishedFile> file_;
  NewFilesWindow window_;
  NewEntryFilter filter_;
  std::string title_html_, page_;
  bool heading_written_ = false;
  HtmlColourText colours_;
  std::string scratch_;
  int64_t files_ = 0;
  int64_t bytes_ = 0;
};

// One directory's pages, written while the listing pass reads its DIR file. Each page is
// published when complete; a page left unfinished (a stopped run) is dropped.
class WebDirPages : public EntryLineSink {
 public:
  // `header_file` holds the bytes of the directory's header file; its box rows head every
  // page (its display lines are only links for the host and are left out).
  // `new_files`, when given, is fed the entry section's lines too.
  WebDirPages(DosFs& fs, std::string folder, std::string board, std::string title,
              std::string_view header_file, int conf_number, int dir_number,
              WebNewFiles* new_files = nullptr);
  ~WebDirPages() override;
  void EntryLine(std::string_view line) override;
  // Publishes the last page. Returns the names of all pages written.
  std::vector<std::string> Finish();

 private:
  void OpenPage();
  void ClosePage(bool more);
  std::string Nav(bool more) const;

  DosFs& fs_;
  std::string folder_;
  std::string board_, title_;
  std::string header_html_;  // the header file's box rows as HTML
  int conf_number_, dir_number_;
  WebNewFiles* new_files_;
  int page_ = 0;
  int lines_ = 0;
  HtmlColourText colours_;
  std::unique_ptr<PublishedFile> file_;
  std::vector<std::string> written_;
  std::string scratch_;
};

// The whole site of one run: the directories' pages as the run reaches them, then the index
// and the style sheet, and the pages of directories that are gone removed.
class WebListing {
 public:
  // `folder` is a DOS path of an existing folder; `updated` the time of the update shown.
  WebListing(DosFs& fs, std::string folder, const Settings& settings, const LocalTime& updated);

  // The conferences in the order they are processed.
  void BeginConference(int conf_number, std::string_view conf_name);

  // Whether a directory's new entries go to new.html: only those NEWFILES.TXT lists too (the
  // conferences ALLFILES.TXT lists), so that the board's two lists of new files agree.
  enum class NewFilesShare { kListed, kLeftOut };

  // A directory to be shown, with its counts, under the current conference. `key` names its
  // header file (the host path): a directory met again later links the same pages. Returns
  // the sink for its entry section; EndDirectory publishes its last page.
  EntryLineSink* BeginDirectory(int dir_number, std::string_view description,
                                std::string_view title, std::string_view header_file,
                                const DirCounters& counters, const std::string& key,
                                NewFilesShare share = NewFilesShare::kListed);
  void EndDirectory();
  // A directory already shown under an earlier conference: a row linking its pages.
  void LinkDirectory(std::string_view description, const DirCounters& counters,
                     const std::string& key);

  // Also writes new.html, the directories' entries new in `window`, linked by the index.
  void ListNewFiles(const NewFilesWindow& window);

  // Writes the style sheet and index.html, then removes the pages of this site's kind that
  // this run did not write. Nothing outside the folder is touched.
  void Finish();

  // A page of the site beside the directories' (the search, the duplicates), linked from
  // the index under `text`; a page so linked is this site's and stays.
  void AddIndexLink(std::string page, std::string text);
  // A listing or archive copied into the folder, offered for download on the index.
  void AddDownload(std::string name, int64_t bytes);

  const std::string& folder() const { return folder_; }
  std::string PagePath(std::string_view name) const;

 private:
  struct Row {
    std::string description;
    DirCounters counters;
    std::string page;  // empty: no page
  };
  struct Conference {
    int number = 0;
    std::string name;
    std::vector<Row> rows;
  };
  std::string IndexPage() const;
  // A table of directories with their counts by status.
  static void AppendCountsTable(const std::vector<Row>& rows, std::string* out);

  DosFs& fs_;
  std::string folder_;
  std::string board_;
  LocalTime updated_;
  std::unique_ptr<WebNewFiles> new_files_;
  std::vector<Conference> conferences_;
  std::map<std::string, std::string> pages_by_key_;
  std::set<std::string> written_;
  std::unique_ptr<WebDirPages> open_;
  std::vector<std::pair<std::string, std::string>> links_;  // page, text
  std::vector<std::pair<std::string, int64_t>> downloads_;  // name, bytes
  DirCounters totals_;                                      // of the directories shown, each once
};
