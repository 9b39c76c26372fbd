/*
 * Writes the board's web site: paged HTML for each directory, an optional new-files page, the
 * style sheet and an index that links them. WebListing drives the rest: BeginDirectory opens a
 * WebDirPages and returns it as the sink for entry lines, and that object passes its lines on to
 * WebNewFiles when the directory takes part. Rows, totals and page names gather in WebListing
 * along the way. Finish turns them into the index and then removes pages that this run did not
 * write.
 */
#include "report/web_listing.h"

#include <cmath>
#include <cstdio>

#include "base/conference_file.h"
#include "base/picture.h"
#include "dirfile/dir_line.h"
#include "host/file_writer.h"
#include "report/dupes_report.h"
#include "report/new_files.h"

namespace {

// Paired by position with kStatusSlots: name k heads the figures of slot k there, so both arrays
// must keep the same order.
constexpr const char* kStatusNames[3] = {"ONLINE", "OFF-LINE", "DELETED"};
// The order every listing shows the statuses in: online, off-line, deleted.
constexpr int kStatusSlots[3] = {kSlotOnline, kSlotOffLine, kSlotDeleted};

// The title goes in as it stands, so callers pass text that is already HTML.
std::string PageHead(std::string_view title) {
  return "<!DOCTYPE html>\n"
         "<html lang=\"en\">\n"
         "<head>\n"
         "<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "<title>" +
         std::string(title) +
         "</title>\n"
         "<link rel=\"stylesheet\" href=\"" +
         kWebStyleName +
         "\">\n"
         "</head>\n"
         "<body>\n";
}

constexpr char kPageTail[] = "</body>\n</html>\n";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether a name is one this site writes for a directory: c<n>-d<n>[-<n>].html.
bool IsDirPageName(std::string_view name) {
  size_t i = 0;
  auto number = [&]() {
    // Steps i over a run of digits and fails when there is none, so "c-d1.html" is no match.
    const size_t from = i;
    while (i < name.size() && IsDigit(name[i])) ++i;
    return i > from;
  };
  // The order of the tests matters: the empty check guards name[i++], which moves i to the first
  // digit for number().
  if (name.empty() || name[i++] != 'c' || !number()) return false;
  if (i + 1 >= name.size() || name[i] != '-' || name[i + 1] != 'd') return false;
  i += 2;
  if (!number()) return false;
  if (i < name.size() && name[i] == '-') {
    ++i;
    if (!number()) return false;
  }
  // Compares the whole remainder, so for "c3-d12-2.html" i stands at the dot and the name matches,
  // while "c3-d12.html.bak" does not. The cleanup in WebListing::Finish deletes by this answer, so
  // a looser test would reach other files.
  return name.substr(i) == ".html";
}

// An empty folder gives the bare name. No separator is added after a slash or a colon: "C:" and
// "a.htm" make "C:a.htm", which stays relative to the drive's current directory.
std::string JoinDos(const std::string& folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  const char last = folder.back();
  if (last == '\\' || last == '/' || last == ':') return folder + std::string(name);
  return folder + "\\" + std::string(name);
}

}  // namespace

// The first page carries no number: conference 1, directory 5 gives c1-d5.html, then c1-d5-2.html.
// IsDirPageName has to accept every form made here, or pages left from earlier runs would stay in
// the folder.
std::string WebPageName(int conf_number, int dir_number, int page) {
  std::string name = "c" + Digits(conf_number) + "-d" + Digits(dir_number);
  if (page > 1) name += "-" + Digits(page);
  return name + ".html";
}

std::string WebPageHead(std::string_view title) { return PageHead(title); }

std::string JoinDosPath(const std::string& folder, std::string_view name) {
  return JoinDos(folder, name);
}

// The class names and data-label are shared with AppendCountsTable and the search page's script; a
// rename here has to be made there too.
std::string WebStyleSheet() {
  return "/* The board's text screen: 80 columns of code page 437 in the PC palette. */\n"
         "body { margin: 1em; background-color: #000000; color: #aaaaaa;\n"
         "       font-family: \"DejaVu Sans Mono\", \"Liberation Mono\", monospace; }\n"
         "a { color: #55ffff; }\n"
         "h1, h2 { color: #ffffff; font-weight: normal; }\n"
         "pre.screen { display: inline-block; margin: 0.5em 0; line-height: normal;\n"
         "             font-family: inherit; font-size: 16px; white-space: pre; }\n"
         "/* The fonts' advance at 16px is an odd number of 128ths of a pixel, which the\n"
         "   browser rounds at every colour change: a 128th less makes every column start\n"
         "   on the same fraction of a pixel in every row, so the box's borders line up. */\n"
         "pre.screen { letter-spacing: -0.0078125px; }\n"
         "table { border-collapse: collapse; margin-bottom: 1.5em; }\n"
         "th, td { padding: 0.1em 0.8em; border: 1px solid #555555; }\n"
         "th { color: #ffffff; font-weight: normal; }\n"
         "td.n { text-align: right; }\n"
         "td.n, td.d { white-space: nowrap; }\n"
         "nav { margin: 0.5em 0; }\n"
         "h1 { overflow-wrap: anywhere; }\n"
         "/* On a phone's screen a table of directories shows each directory as a block, its\n"
         "   figures one a line under their labels. */\n"
         "@media (max-width: 40em) {\n"
         "  body { margin: 0.5em; }\n"
         "  table.list, table.list tbody, table.list tr, table.list td { display: block; }\n"
         "  table.list thead { display: none; }\n"
         "  table.list tr { border: 1px solid #555555; margin-bottom: 0.5em; }\n"
         "  table.list td { border: none; }\n"
         "  table.list td[data-label] { display: flex; justify-content: space-between; }\n"
         "  table.list td[data-label]::before { content: attr(data-label); padding-right: 1em; }\n"
         "}\n" +
         PaletteRules();
}

WebNewFiles::WebNewFiles(DosFs& fs, const std::string& path, const std::string& board_html,
                         const NewFilesWindow& window)
    : file_(fs.Publish(path, DosFs::OldVersion::kKeptBeside)), window_(window), filter_(window) {
  const std::string heading = "New files";
  std::string head = PageHead(board_html.empty() ? heading : heading + " - " + board_html);
  head += "<nav><a href=\"" + std::string(kWebIndexName) + "\">All directories</a></nav>\n";
  head += "<h1>" + heading + "</h1>\n";
  file_->Append(head);
}

WebNewFiles::~WebNewFiles() {
  // file_ is null once Finish has taken it, so a finished page is left alone.
  if (file_) file_->Discard();
}

void WebNewFiles::BeginDirectory(std::string title_html, std::string page) {
  title_html_ = std::move(title_html);
  page_ = std::move(page);
  heading_written_ = false;
  // The filter and the colour state are replaced so that nothing from the previous directory
  // affects the first lines of this one.
  filter_ = NewEntryFilter(window_);
  colours_ = HtmlColourText();
}

void WebNewFiles::EntryLine(std::string_view line) {
  const NewEntryFilter::Pick pick = filter_.Next(line);
  if (pick == NewEntryFilter::Pick::kNo) return;
  scratch_.clear();
  // The heading comes with the first picked line, so a directory without new entries does not
  // appear. heading_written_ also records that a pre element is open, which EndDirectory relies on
  // to close it.
  if (!heading_written_) {
    scratch_ +=
        "<h2><a href=\"" + page_ + "\">" + title_html_ + "</a></h2>\n<pre class=\"screen\">";
    heading_written_ = true;
  }
  // Continuation lines are shown but add nothing to the totals.
  if (pick == NewEntryFilter::Pick::kEntry) {
    ++files_;
    bytes_ += NewEntryBytes(line);
  }
  colours_.AppendLine(line, &scratch_);
  file_->Append(scratch_);
}

void WebNewFiles::EndDirectory() {
  if (heading_written_) file_->Append("</pre>\n");
  // Cleared so that a second call, such as the one from Finish, does not close the element twice.
  heading_written_ = false;
}

void WebNewFiles::Finish() {
  EndDirectory();
  file_->Append("<p>" + NewFilesTotal(files_, bytes_, window_) + "</p>\n" + kPageTail);
  // Taken out of file_ first, so the destructor has nothing left to discard.
  std::unique_ptr<PublishedFile> file = std::move(file_);
  file->Close();
}

WebDirPages::WebDirPages(DosFs& fs, std::string folder, std::string board, std::string title,
                         std::string_view header_file, int conf_number, int dir_number,
                         WebNewFiles* new_files)
    : fs_(fs),
      folder_(std::move(folder)),
      board_(std::move(board)),
      title_(std::move(title)),
      conf_number_(conf_number),
      dir_number_(dir_number),
      new_files_(new_files) {
  HtmlColourText header_colours;
  // Takes one row per turn; a last row without a line feed is handled too, since find then returns
  // npos and the whole rest is used. A carriage return before the line feed is dropped.
  while (!header_file.empty()) {
    size_t end = header_file.find('\n');
    std::string_view row = header_file.substr(0, end);
    header_file.remove_prefix(end == std::string_view::npos ? header_file.size() : end + 1);
    if (!row.empty() && row.back() == '\r') row.remove_suffix(1);
    // Rows that begin with a percent sign are left off the page.
    if (!row.empty() && row[0] == '%') continue;
    // The header box in its own colours, the same on every page; the entry lines go on in
    // theirs.
    header_colours.AppendLine(row, &header_html_);
  }
  // Opened at once, so a directory without any entry lines still gets the page that the index
  // links to.
  OpenPage();
}

WebDirPages::~WebDirPages() {
  if (file_) file_->Discard();
}

void WebDirPages::OpenPage() {
  // Raised before the name is built, because the name and the navigation both read page_.
  ++page_;
  lines_ = 0;
  const std::string name = WebPageName(conf_number_, dir_number_, page_);
  // Written into its old version, kept beside it from run to run: a site of a large board
  // weighs more than its listings, and no blocks are freed or allocated for it.
  file_ = fs_.Publish(JoinDos(folder_, name), DosFs::OldVersion::kKeptBeside);
  written_.push_back(name);
  std::string head = PageHead(title_ + " - " + board_ +
                              (page_ > 1 ? " (page " + Digits(page_) + ")" : std::string()));
  // While the top of a page is written it is not yet known whether another will follow, so the
  // link to the next page appears in the bottom navigation alone.
  head += "<nav>" + Nav(false) + "</nav>\n<pre class=\"screen\">";
  head += header_html_;
  file_->Append(head);
}

std::string WebDirPages::Nav(bool more) const {
  std::string nav = "<a href=\"" + std::string(kWebIndexName) + "\">All directories</a>";
  if (page_ > 1) {
    nav += " | <a href=\"" + WebPageName(conf_number_, dir_number_, page_ - 1) +
           "\">Previous page</a>";
  }
  nav += " | Page " + Digits(page_);
  if (more) {
    nav += " | <a href=\"" + WebPageName(conf_number_, dir_number_, page_ + 1) + "\">Next page</a>";
  }
  return nav;
}

void WebDirPages::ClosePage(bool more) {
  file_->Append("</pre>\n<nav>" + Nav(more) + "</nav>\n" + kPageTail);
  // If Close throws, the destructor finds file_ null and does not touch the file again.
  std::unique_ptr<PublishedFile> file = std::move(file_);
  file->Close();
}

void WebDirPages::EntryLine(std::string_view line) {
  // Tested before the line is written, not after: a directory of exactly kWebPageLines lines stays
  // on one page, and a further page is opened only when there is a line to put on it.
  if (lines_ == kWebPageLines) {
    ClosePage(true);
    OpenPage();
  }
  // Straight into the page file's buffer where it has room: no copy between.
  FileWriter* writer = file_->buffered_writer();
  // MaxLineBytes is the upper bound for the converted line, asked for in advance because WriteLine
  // gets no length to check against. A null writer or null room leads to the copy through
  // scratch_.
  char* room = writer ? writer->Room(HtmlColourText::MaxLineBytes(line.size())) : nullptr;
  if (room != nullptr) {
    // WriteLine returns the end of what it wrote; the difference is the count the writer has to
    // advance by.
    writer->Wrote(static_cast<size_t>(colours_.WriteLine(line, room) - room));
  } else {
    scratch_.clear();
    colours_.AppendLine(line, &scratch_);
    file_->Append(scratch_);
  }
  ++lines_;
  if (new_files_ != nullptr) new_files_->EntryLine(line);
}

std::vector<std::string> WebDirPages::Finish() {
  ClosePage(false);
  // The names of all pages of this directory, which WebListing keeps so that its cleanup spares
  // them.
  return written_;
}

WebListing::WebListing(DosFs& fs, std::string folder, const Settings& settings,
                       const LocalTime& updated)
    : fs_(fs),
      folder_(std::move(folder)),
      board_(TrimTrailing(settings.bbs_name)),
      updated_(updated) {}

std::string WebListing::PagePath(std::string_view name) const { return JoinDos(folder_, name); }

void WebListing::BeginConference(int conf_number, std::string_view conf_name) {
  Conference conference;
  conference.number = conf_number;
  conference.name = TrimTrailing(conf_name);
  conferences_.push_back(std::move(conference));
}

EntryLineSink* WebListing::BeginDirectory(int dir_number, std::string_view description,
                                          std::string_view title, std::string_view header_file,
                                          const DirCounters& counters, const std::string& key,
                                          NewFilesShare share) {
  // Closes the previous directory, which destroys its sink: a pointer returned earlier must not be
  // used after this call.
  EndDirectory();
  // A directory announced before any conference goes under conference 0 with an empty name, so
  // back() below has an element.
  if (conferences_.empty()) BeginConference(0, "");
  Conference& conference = conferences_.back();
  const std::string page = WebPageName(conference.number, dir_number, 1);
  conference.rows.push_back(Row{TrimTrailing(description), counters, page});
  // Board totals grow here and not in LinkDirectory, so a directory listed again under another
  // conference is counted once.
  for (int slot : kStatusSlots) {
    totals_.DirFiles[slot] += counters.DirFiles[slot];
    totals_.DirBytes[slot] += counters.DirBytes[slot];
  }
  // emplace keeps the first page stored for a key, so later links lead to the first listing. An
  // empty key is not recorded.
  if (!key.empty()) pages_by_key_.emplace(key, page);
  const std::string title_html = HtmlText(TrimTrailing(title));
  WebNewFiles* new_files = share == NewFilesShare::kListed ? new_files_.get() : nullptr;
  // Has to precede the first entry line, since the pages opened below pass their lines straight on
  // to new_files.
  if (new_files) new_files->BeginDirectory(title_html, page);
  open_ = std::make_unique<WebDirPages>(fs_, folder_, HtmlText(board_), title_html, header_file,
                                        conference.number, dir_number, new_files);
  return open_.get();
}

void WebListing::EndDirectory() {
  if (!open_) return;
  // Emptied before Finish runs, so that if it throws, the directory is no longer open and the
  // local pointer cleans up.
  std::unique_ptr<WebDirPages> pages = std::move(open_);
  for (const std::string& name : pages->Finish()) written_.insert(name);
  if (new_files_) new_files_->EndDirectory();  // nothing for a directory it never began
}

void WebListing::ListNewFiles(const NewFilesWindow& window) {
  new_files_ =
      std::make_unique<WebNewFiles>(fs_, PagePath(kWebNewFilesName), HtmlText(board_), window);
}

void WebListing::LinkDirectory(std::string_view description, const DirCounters& counters,
                               const std::string& key) {
  if (conferences_.empty()) BeginConference(0, "");
  const auto it = pages_by_key_.find(key);
  // Without a page for the key the row gets an empty page name, and AppendCountsTable then shows
  // the description as plain text.
  conferences_.back().rows.push_back(
      Row{TrimTrailing(description), counters, it == pages_by_key_.end() ? "" : it->second});
}

std::string WebListing::IndexPage() const {
  char when[64];
  std::snprintf(when, sizeof when, "%02d-%02d-%04d at %02d:%02d:%02d", updated_.month, updated_.day,
                updated_.year, updated_.hour, updated_.minute, updated_.second);
  const std::string board = HtmlText(board_);
  std::string html = PageHead(board.empty() ? "File listings" : board + " - File listings");
  html += "<h1>" + (board.empty() ? std::string("File listings") : board) + "</h1>\n";
  html += "<p>Last Updated on: " + std::string(when) + "</p>\n";
  // Finish closes the new-files page but keeps the object, so the pointer still tells that the
  // page exists.
  if (new_files_) {
    html += "<p><a href=\"" + std::string(kWebNewFilesName) + "\">New files</a></p>\n";
  }
  // Page and text go in unescaped, as AddIndexLink received them; the download names below pass
  // through HtmlText.
  for (const auto& [page, text] : links_) {
    html += "<p><a href=\"" + page + "\">" + text + "</a></p>\n";
  }
  if (!downloads_.empty()) {
    html += "<h2 id=\"downloads\">Listings to download</h2>\n<ul>\n";
    for (const auto& [name, bytes] : downloads_) {
      const std::string name_html = HtmlText(name);
      html += "<li><a href=\"" + name_html + "\">" + name_html + "</a> (" + GroupedDigits(bytes) +
              " bytes)</li>\n";
    }
    html += "</ul>\n";
  }
  html += "<h2 id=\"totals\">Board totals</h2>\n";
  // The totals use the same table as a conference, as a single row with no page to link to.
  AppendCountsTable({Row{"All directories", totals_, ""}}, &html);
  for (const Conference& conference : conferences_) {
    html +=
        "<h2 id=\"c" + Digits(conference.number) + "\">" + HtmlText(conference.name) + "</h2>\n";
    if (conference.rows.empty()) {
      html += "<p>No directories.</p>\n";
      continue;
    }
    AppendCountsTable(conference.rows, &html);
  }
  html += kPageTail;
  return html;
}

void WebListing::AppendCountsTable(const std::vector<Row>& rows, std::string* out) {
  std::string& html = *out;
  html += "<table class=\"list\">\n<thead>\n<tr><th rowspan=\"2\">Directory</th>";
  for (const char* status : kStatusNames) {
    html += "<th colspan=\"2\">" + std::string(status) + "</th>";
  }
  html += "</tr>\n<tr>";
  for (int k = 0; k < 3; ++k) html += "<th>Files</th><th>Bytes</th>";
  html += "</tr>\n</thead>\n<tbody>\n";
  for (const Row& row : rows) {
    const std::string description = HtmlText(row.description);
    html += "<tr><td>";
    html += row.page.empty() ? description : "<a href=\"" + row.page + "\">" + description + "</a>";
    html += "</td>";
    // On a narrow screen each figure stands on a line of its own, under its label.
    for (int k = 0; k < 3; ++k) {
      // The slot comes from kStatusSlots and not from k itself, so the columns follow the display
      // order whatever the slots' numbers are.
      const int slot = kStatusSlots[k];
      html += "<td class=\"n\" data-label=\"" + std::string(kStatusNames[k]) + " files\">" +
              GroupedDigits(row.counters.DirFiles[slot]) + "</td><td class=\"n\" data-label=\"" +
              kStatusNames[k] + " bytes\">" + GroupedDigits(row.counters.DirBytes[slot]) + "</td>";
    }
    html += "</tr>\n";
  }
  html += "</tbody>\n</table>\n";
}

void WebListing::AddIndexLink(std::string page, std::string text) {
  // Counted as written, so that the cleanup in Finish does not delete the linked page.
  written_.insert(page);
  links_.emplace_back(std::move(page), std::move(text));
}

void WebListing::AddDownload(std::string name, int64_t bytes) {
  downloads_.emplace_back(std::move(name), bytes);
}

void WebListing::Finish() {
  // The last directory must be closed before the new-files page ends and before its page names are
  // needed below.
  EndDirectory();
  if (new_files_) {
    new_files_->Finish();
    written_.insert(kWebNewFilesName);
  }
  std::unique_ptr<PublishedFile> style = fs_.Publish(PagePath(kWebStyleName));
  style->Append(WebStyleSheet());
  style->Close();
  // The index is published after the pages it links to and before old ones are deleted, so that
  // neither the old nor the new index points to a page this step has removed. Links and downloads
  // have to be added before this point.
  std::unique_ptr<PublishedFile> index = fs_.Publish(PagePath(kWebIndexName));
  index->Append(IndexPage());
  index->Close();

  // Pages of directories that are gone, and a new-files page not made this run, with the
  // old versions kept beside them.
  for (const std::string& name : fs_.FolderNames(folder_)) {
    std::string_view page = name;
    // An old version is judged by the name of its page: it stays while the page is written and
    // goes when the page goes.
    if (page.ends_with(kTempSuffix)) page.remove_suffix(std::string_view(kTempSuffix).size());
    const bool ours = IsDirPageName(page) || page == kWebNewFilesName || page == kDupesPageName;
    // When a directory shrinks from three pages to two, its "-3.html" page is missing from
    // written_ and is deleted. Names the site does not use are skipped, so other files in the
    // folder remain.
    if (!ours || written_.count(std::string(page)) != 0) continue;
    fs_.DeleteFile(PagePath(name));
  }
}
