#include "report/listing_body.h"

#include <optional>

#include "base/picture.h"
#include "dirfile/dir_line.h"
#include "dirfile/listing_section_header.h"

namespace {

constexpr char kRuleChar = '\xCD';  // ═
constexpr int kRuleWidth = 78;
constexpr size_t kContinuationIndent = 33;
constexpr size_t kContinuationText = 45;  // DIR columns 34-78
constexpr std::string_view kIndent = "                                 ";
static_assert(kIndent.size() == kContinuationIndent);

// Writes DIR lines into the listing body page by page.
class PageWriter : public SectionLines {
 public:
  PageWriter(ByteSink& body, const Settings& settings, int* page_lines, int64_t* listing_page)
      : body_(body), settings_(settings), page_lines_(*page_lines), listing_page_(*listing_page) {}

  // The first entry line goes below the section header as it stands, uncounted.
  void First(std::string_view line) override { body_.Line(line); }

  void Block(const std::string_view* lines, size_t count) override {
    for (size_t j = 0; j < count; ++j) Write(lines[j]);
  }

  void Write(std::string_view line) {
    if (page_lines_ >= kPageLineLimit) {
      page_lines_ = 0;
      ClosePage();
      body_.Line("\f");
    }
    if (!line.empty() && line[0] == ' ') {
      // The continuation fix, written in its pieces rather than built first.
      body_.Append(kIndent);
      if (line.size() > kContinuationIndent) {
        body_.Append(line.substr(kContinuationIndent, kContinuationText));
      }
      body_.Append("\r\n");
    } else {
      body_.Line(line);
    }
    ++page_lines_;
  }

  // The last page filled up to the limit, one blank line more, then its rule and footer. The
  // next section header begins with the form feed.
  void End() override {
    for (int n = page_lines_; n < kPageLineLimit; ++n) body_.Line(" ");
    body_.Line(" ");
    ClosePage();
  }

 private:
  void ClosePage() {
    ++listing_page_;
    body_.Line(PageRule());
    body_.Line(PageFooter(settings_, listing_page_));
  }

  ByteSink& body_;
  const Settings& settings_;
  int& page_lines_;
  int64_t& listing_page_;
};

// The entry section to the listing pages and to the copy, each when there is one; the copy
// takes the lines as the listing shows them, without its pages.
class SectionCopies : public SectionLines {
 public:
  SectionCopies(PageWriter* pages, EntryLineSink* copy) : pages_(pages), copy_(copy) {}

  void First(std::string_view line) override {
    if (pages_ != nullptr) pages_->First(line);
    if (copy_ != nullptr) copy_->EntryLine(line);
  }

  void Block(const std::string_view* lines, size_t count) override {
    if (pages_ != nullptr) pages_->Block(lines, count);
    if (copy_ == nullptr) return;
    for (size_t j = 0; j < count; ++j) copy_->EntryLine(ContinuationFix(lines[j], &fixed_));
  }

  void End() override {
    if (pages_ != nullptr) pages_->End();
  }

 private:
  PageWriter* pages_;
  EntryLineSink* copy_;
  std::string fixed_;
};

}  // namespace

int64_t SectionPages(int64_t lines_after_first_entry) {
  // The first page holds what fits below the header; a page break comes before each line
  // that finds its page full.
  constexpr int64_t kFirstPageRoom = kPageLineLimit - kSectionHeaderLines;
  if (lines_after_first_entry <= kFirstPageRoom) return 1;
  return 1 + (lines_after_first_entry - kFirstPageRoom + kPageLineLimit - 1) / kPageLineLimit;
}

int64_t CountSectionPages(LineReader& dir_file) {
  std::string_view line;
  bool found = false;
  while (dir_file.Next(&line)) {
    if (StartsEntrySection(line)) {
      found = true;
      break;
    }
  }
  return SectionPages(found ? static_cast<int64_t>(dir_file.SkipRest()) : 0);
}

std::string_view ContinuationFix(std::string_view line, std::string* scratch) {
  if (line.empty() || line[0] != ' ') return line;
  scratch->assign(kContinuationIndent, ' ');
  if (line.size() > kContinuationIndent) {
    scratch->append(line.substr(kContinuationIndent, kContinuationText));
  }
  return *scratch;
}

std::string PageRule() { return std::string(kRuleWidth, kRuleChar); }

std::string PageFooter(const Settings& settings, int64_t page) {
  std::string_view banner = settings.banner;
  while (!banner.empty() && banner.front() == ' ') banner.remove_prefix(1);
  return std::string(banner) + " Allfiles listing." + std::string(35, ' ') +
         " Page :" + PlainNumber(page);
}

int WriteListingSection(DosFs& fs, Console& console, const Settings& settings,
                        const ListingSectionArgs& args, int* page_lines, int64_t* listing_page,
                        ListingSectionOutcome* outcome) {
  ListingSectionOutcome local;
  const bool listed = args.body != nullptr && settings.build_listings && args.dir_number <= 1000;
  std::optional<PageWriter> pages;
  if (listed) pages.emplace(*args.body, settings, page_lines, listing_page);
  SectionCopies copies(pages ? &*pages : nullptr, args.copy);
  const bool copied = listed || args.copy != nullptr;
  return MaintainDirFile(fs, console, args.dir_file_path, args.header_path,
                         copied ? &copies : nullptr, args.watcher,
                         outcome != nullptr ? outcome : &local);
}
