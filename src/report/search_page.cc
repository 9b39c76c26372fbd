/*
 * Builds the search page and, entry by entry, the script of data it searches. BeginDirectory hands
 * out a CatalogueLines that reports back through Entry and Continuation; an entry is held in
 * memory until EndEntry appends it, because its description may still grow. The directory table is
 * collected alongside and goes out in Finish, after the entries. The array positions written here
 * are the ones the page's script reads, so the two must change together.
 */
#include "report/search_page.h"

#include "base/picture.h"
#include "report/web_listing.h"

namespace {

// The search itself: the visitor's words, each in the file name or the description, any
// case; the matches in the board's order, shown as text (never as markup).
constexpr char kSearchScript[] = R"(<script src="search-index.js"></script>
<script>
(function () {
  "use strict";
  var entries = window.VORLA_ENTRIES || [], dirs = window.VORLA_DIRS || [];
  var input = document.getElementById("q"), found = document.getElementById("found");
  var table = document.getElementById("results"), body = table.createTBody();
  var shown = 500, keys = null;
  function grouped(n) { return String(n).replace(/\B(?=(\d{3})+(?!\d))/g, ","); }
  function cell(row, text, kind, label) {
    var td = row.insertCell();
    td.textContent = text;
    if (kind) td.className = kind;
    if (label) td.setAttribute("data-label", label);
  }
  function show(query) {
    var words = query.toLowerCase().split(/\s+/).filter(Boolean), count = 0;
    body.textContent = "";
    if (words.length === 0) { found.textContent = ""; table.hidden = true; return; }
    if (keys === null) keys = entries.map(function (e) { return (e[0] + " " + e[4]).toLowerCase(); });
    for (var i = 0; i < entries.length; i++) {
      var match = true;
      for (var w = 0; w < words.length && match; w++) match = keys[i].indexOf(words[w]) >= 0;
      if (!match || ++count > shown) continue;
      var e = entries[i], dir = dirs[e[3]], row = body.insertRow(), link = document.createElement("a");
      cell(row, e[0]);
      cell(row, e[1] === null ? "" : grouped(e[1]), "n", "Size");
      cell(row, e[2], "d", "Date");
      link.href = dir[1] + (e.length > 5 ? "-" + e[5] : "") + ".html";
      link.textContent = dir[0];
      row.insertCell().appendChild(link);
      cell(row, e[4]);
    }
    found.textContent = count === 0 ? "No entry matches." : count === 1 ? "1 entry matches." :
        grouped(count) + " entries match" + (count > shown ? "; the first " + shown + " are shown." : ".");
    table.hidden = count === 0;
  }
  var query = new URLSearchParams(window.location.search).get("q") || "";
  input.value = query;
  show(query);
  input.addEventListener("input", function () { show(input.value); });
})();
</script>
)";

}  // namespace

// The form leads back to this same page with the words in q, which the script reads from the
// address, so a submitted search and typing give the same result. The ids q, found and results are
// the script's handles on the page.
std::string SearchPage(const std::string& board_html) {
  const std::string heading = "Search the files";
  std::string html = WebPageHead(board_html.empty() ? heading : heading + " - " + board_html);
  html += "<nav><a href=\"" + std::string(kWebIndexName) + "\">All directories</a></nav>\n";
  html += "<h1>" + heading + "</h1>\n";
  html += "<form action=\"" + std::string(kSearchPageName) +
          "\" method=\"get\" role=\"search\">\n"
          "<label for=\"q\">Part of a file name or description:</label>\n"
          "<input type=\"search\" id=\"q\" name=\"q\" size=\"30\">\n"
          "<button type=\"submit\">Search</button>\n"
          "</form>\n"
          "<noscript><p>This search needs scripts, and they are turned off in this browser. Every "
          "file can still be found on its directory's page, from the <a href=\"" +
          std::string(kWebIndexName) +
          "\">list of all directories</a>.</p></noscript>\n"
          "<p id=\"found\"></p>\n"
          "<table id=\"results\" class=\"list\" hidden>\n"
          "<thead><tr><th>File</th><th>Size</th><th>Date</th><th>Directory</th>"
          "<th>Description</th></tr></thead>\n"
          "</table>\n";
  // The script looks its elements up as soon as it runs, so it has to come after the form and the
  // table.
  html += kSearchScript;
  html += "</body>\n</html>\n";
  return html;
}

SearchIndex::SearchIndex(DosFs& fs, const std::string& path) : file_(fs.Publish(path)) {
  file_->Append(
      "// The index of search.html: every entry of the pages as [name, size, date, directory,\n"
      "// description, page when not the first], and every directory as [title, page].\n"
      "var VORLA_ENTRIES = [");
}

SearchIndex::~SearchIndex() {
  // An index dropped before Finish is discarded; after Finish file_ is null.
  if (file_) file_->Discard();
}

EntryLineSink* SearchIndex::BeginDirectory(std::string_view title, std::string_view page_stem) {
  // Ends a directory the caller left open, so its last entry is written before the number moves
  // on.
  EndDirectory();
  // Counting starts from -1, so the first directory gets 0, its position in VORLA_DIRS, where the
  // script looks it up.
  ++directory_;
  directories_ += directory_ == 0 ? "\n[\"" : ",\n[\"";
  AppendJsonText(title, &directories_);
  directories_ += "\",\"";
  directories_ += page_stem;
  directories_ += "\"]";
  lines_ = std::make_unique<CatalogueLines>(static_cast<CatalogueEntrySink*>(this));
  return lines_.get();
}

void SearchIndex::EndDirectory() {
  EndEntry();
  lines_.reset();
}

void SearchIndex::Entry(const CatalogueEntry& entry) {
  // The arrival of the next entry is what shows that the previous one is complete.
  EndEntry();
  entry_.assign(first_entry_ ? "\n[\"" : ",\n[\"");
  first_entry_ = false;
  AppendJsonText(entry.name, &entry_);
  entry_ += "\",";
  // The script shows null as an empty size cell, so an inexact size is not passed off as a figure.
  entry_ += entry.size_exact ? Digits(entry.size) : std::string("null");
  entry_ += ",\"";
  if (entry.iso_date[0] != '\0') {
    entry_ += entry.iso_date;
  } else if (entry.status == EntryStatus::kDeleted) {
    entry_ += "DELETED";
  } else if (entry.status == EntryStatus::kOffLine) {
    entry_ += "OFF-LINE";
  }
  entry_ += "\"," + Digits(directory_) + ",\"";
  // The cut is made in the board's text, before AppendJsonText, so it cannot split an escape
  // sequence.
  description_.assign(entry.description.substr(0, kIndexedDescription));
  // Must agree with the page breaks of WebDirPages: line kWebPageLines is still on page 1, the
  // line after it on page 2. A continuation that runs over to the next page does not change the
  // entry's page.
  page_ = (lines_->lines() - 1) / kWebPageLines + 1;
  in_entry_ = true;
}

void SearchIndex::Continuation(std::string_view text) {
  if (description_.size() >= kIndexedDescription) return;
  if (!description_.empty()) description_.push_back(' ');
  // The joining blank counts toward the limit: at 239 bytes it fills the last place and nothing of
  // the text is added, so the subtraction never goes below zero.
  description_.append(text.substr(0, kIndexedDescription - description_.size()));
}

void SearchIndex::EndEntry() {
  // Makes repeated calls harmless, as when Finish follows an EndDirectory.
  if (!in_entry_) return;
  in_entry_ = false;
  scratch_ = entry_;
  AppendJsonText(description_, &scratch_);
  scratch_ += "\"";
  // The page is left out for page 1; the script takes a sixth element as the suffix of the link,
  // so page 3 leads to the stem plus "-3.html".
  if (page_ > 1) scratch_ += "," + Digits(page_);
  scratch_ += "]";
  file_->Append(scratch_);
}

void SearchIndex::Finish() {
  EndDirectory();
  file_->Append("\n];\nvar VORLA_DIRS = [" + directories_ + "\n];\n");
  std::unique_ptr<PublishedFile> file = std::move(file_);
  file->Close();
}
