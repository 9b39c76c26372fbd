/*
 * Collects the entries of the run's directories and reports the file names that stand in more than
 * one of them, as text and as a web page. BeginDirectory records a directory and returns a line
 * splitter that feeds Entry, which stores a fixed-size copy of the start of the line. Sort must
 * run once the directories are read: it brings equal names together and counts them. WriteText,
 * WriteHtml and ClosingLine rely on that order and those counts, and change nothing.
 */
#include "report/dupes_report.h"

#include <algorithm>
#include <cstring>

#include "base/box_rows.h"
#include "base/conference_file.h"
#include "base/picture.h"
#include "dirfile/column_box.h"
#include "dos/text_trim.h"
#include "report/html_text.h"
#include "report/web_listing.h"

namespace {

constexpr size_t kLineWidth = 79;

// DOS compares names with the letters a-z folded to A-Z.
char Folded(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Orders by folded bytes, with a name before any longer one it begins: "AB" before "abc". Bytes
// are compared unsigned, so those from 0x80 up sort after the letters on every platform.
bool NameLess(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(Folded(a[i]));
    const auto y = static_cast<unsigned char>(Folded(b[i]));
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

// Built on NameLess so that equal names are exactly those the sort puts side by side: "Readme.txt"
// and "README.TXT" are one name.
bool SameName(std::string_view a, std::string_view b) { return !NameLess(a, b) && !NameLess(b, a); }

// Cuts a field by its column, counted from 1, and strips blanks on both sides: "   12345" gives
// "12345". The head must reach the column, as substr throws past its end; Entry pads with blanks
// for this. The result points into head.
std::string_view Field(std::string_view head, size_t column, size_t width) {
  const std::string_view field = head.substr(column - 1, width);
  const size_t first = field.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view{}
                                         : WithoutTrailingBlanks(field.substr(first));
}

}  // namespace

DupesTable::DupesTable(size_t max_entries) : max_entries_(max_entries) {}

DupesTable::~DupesTable() = default;

EntryLineSink* DupesTable::BeginDirectory(int conf_number, std::string_view conf_name,
                                          int dir_number, std::string_view description,
                                          std::string page) {
  directories_.push_back(Directory{conf_number, TrimTrailing(conf_name), dir_number,
                                   TrimTrailing(description), std::move(page)});
  lines_ = std::make_unique<CatalogueLines>(static_cast<CatalogueEntrySink*>(this));
  return lines_.get();
}

// Destroys the splitter, so the pointer from BeginDirectory must not be used afterwards.
void DupesTable::EndDirectory() { lines_.reset(); }

void DupesTable::Entry(const CatalogueEntry& entry) {
  // At the limit the entry is dropped and only the flag remains, for ClosingLine to report. The
  // list therefore never outgrows the block reserved below.
  if (places_list_.size() >= max_entries_) {
    overflow_ = true;
    return;
  }
  // Room for the most entries at once: a vector that doubled as it grew would hold its old
  // and its new block together, half as much again as the bound. Pages not yet written to
  // take no memory.
  if (places_list_.empty()) places_list_.reserve(max_entries_);
  Place place{};
  // A short line is filled up with blanks, so the column offsets hold for every place.
  std::memset(place.head, ' ', sizeof place.head);
  const std::string_view head = entry.line.substr(0, sizeof place.head);
  std::memcpy(place.head, head.data(), head.size());
  // The name starts the line, so its length alone finds it again in head; it is at most 12 and
  // fits a byte.
  place.name_length = static_cast<uint8_t>(entry.name.size());
  place.directory = static_cast<uint32_t>(directories_.size() - 1);
  place.sequence = static_cast<uint32_t>(places_list_.size());
  places_list_.push_back(place);
}

void DupesTable::Sort() {
  EndDirectory();
  std::sort(places_list_.begin(), places_list_.end(), [](const Place& a, const Place& b) {
    const std::string_view x(a.head, a.name_length), y(b.head, b.name_length);
    if (NameLess(x, y)) return true;
    if (NameLess(y, x)) return false;
    // std::sort is not stable, so the arrival number keeps the places of one name in the order the
    // run listed them.
    return a.sequence < b.sequence;
  });
  names_ = places_ = 0;
  ForEachGroup([this](const Place* first, const Place* last) {
    ++names_;
    places_ += last - first;
  });
}

template <typename Group>
void DupesTable::ForEachGroup(Group group) const {
  const Place* const end = places_list_.data() + places_list_.size();
  for (const Place* first = places_list_.data(); first != end;) {
    const std::string_view name(first->head, first->name_length);
    const Place* last = first + 1;
    bool several = false;
    while (last != end && SameName(name, std::string_view(last->head, last->name_length))) {
      // Comparing with the first place is enough: if any two directories differ, one differs from
      // the first. Places in directories 1, 1 and 4 form a group of three; 1 and 1 form none.
      several = several || last->directory != first->directory;
      ++last;
    }
    if (several) group(first, last);
    first = last;
  }
}

std::string DupesTable::ClosingLine() const {
  std::string line = names_ == 0 ? std::string("No file name is listed in more than one directory.")
                     : names_ == 1 ? "1 file name is listed in more than one directory, in " +
                                         GroupedDigits(places_) + " places."
                                   : GroupedDigits(names_) +
                                         " file names are listed in more than one directory, in " +
                                         GroupedDigits(places_) + " places.";
  if (overflow_) {
    line += " Only the first " + GroupedDigits(static_cast<int64_t>(max_entries_)) +
            " entries of the run were compared.";
  }
  return line;
}

void DupesTable::WriteText(ByteSink& out, const Settings& settings,
                           const LocalTime& updated) const {
  const std::string bar(1, cp437::kVertical);
  out.Line(BoxTop(""));
  out.Line(CentredBoxRow("", "", "Duplicate Files", cp437::kSingle));
  out.Line(BoxRule(""));
  out.Line(CentredBoxRow("", "", TrimTrailing(settings.bbs_name), ' '));
  out.Line(UpdatedRow("", "", updated));
  out.Line(ColumnSplitRow(""));
  out.Line(bar + "    FILE   " + bar + " LENGTH " + bar + "  DATE   " + bar +
           "   CONFERENCE - DIRECTORY      " + settings.banner + " " + bar);
  out.Line(ColumnBottomRow(""));
  std::string line;
  ForEachGroup([&](const Place* first, const Place* last) {
    for (const Place* place = first; place != last; ++place) {
      const Directory& dir = directories_[place->directory];
      line.assign(place->head, sizeof place->head);
      line += "  " + dir.conf_name + " - " + Digits(dir.dir_number) + " " + dir.description;
      // A long description is cut, so that a row never passes 79 bytes.
      if (line.size() > kLineWidth) line.resize(kLineWidth);
      out.Line(WithoutTrailingBlanks(line));
    }
    out.Line("");
  });
  out.Line(ClosingLine());
}

void DupesTable::WriteHtml(ByteSink& out, const std::string& board_html) const {
  const std::string heading = "Duplicate files";
  std::string html = WebPageHead(board_html.empty() ? heading : heading + " - " + board_html);
  html += "<nav><a href=\"" + std::string(kWebIndexName) + "\">All directories</a></nav>\n";
  html += "<h1>" + heading + "</h1>\n";
  html += "<p>Every file name listed in more than one directory, with each place.</p>\n";
  out.Append(html);
  // names_ is above zero exactly when ForEachGroup finds a group, so the table is opened here and
  // closed below on the same test.
  if (names_ > 0) {
    out.Append(
        "<table class=\"list\">\n<thead>\n<tr><th>File</th><th>Size</th><th>Date</th>"
        "<th>Conference</th><th>Directory</th></tr>\n</thead>\n");
  }
  ForEachGroup([&](const Place* first, const Place* last) {
    html = "<tbody>\n";
    for (const Place* place = first; place != last; ++place) {
      const Directory& dir = directories_[place->directory];
      const std::string_view head(place->head, sizeof place->head);
      // Escaped once here, for both the linked and the plain form below.
      const std::string where = HtmlText(Digits(dir.dir_number) + " " + dir.description);
      html += "<tr><td>" + HtmlText(Field(head, 1, 12)) +
              "</td><td class=\"n\" data-label=\"Size\">" + HtmlText(Field(head, 14, 8)) +
              "</td><td data-label=\"Date\">" + HtmlText(Field(head, 24, 8)) +
              "</td><td data-label=\"Conference\">" + HtmlText(dir.conf_name) +
              "</td><td data-label=\"Directory\">" +
              (dir.page.empty() ? where : "<a href=\"" + dir.page + "\">" + where + "</a>") +
              "</td></tr>\n";
    }
    html += "</tbody>\n";
    out.Append(html);
  });
  html = names_ > 0 ? "</table>\n" : "";
  html += "<p>" + HtmlText(ClosingLine()) + "</p>\n</body>\n</html>\n";
  out.Append(html);
}
