#include "report/listing_body.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "base/picture.h"
#include "dirfile/dir_line.h"
#include "dirfile/status_count.h"
#include "host/file_writer.h"
#include "report/listing_section_header.h"

namespace {

constexpr char kRuleChar = '\xCD';  // ═
constexpr int kRuleWidth = 78;
constexpr size_t kContinuationIndent = 33;
constexpr size_t kContinuationText = 45;  // DIR columns 34-78
constexpr std::string_view kIndent = "                                 ";
static_assert(kIndent.size() == kContinuationIndent);

// A page footer up to its page number.
std::string FooterHead(const Settings& settings) {
  std::string_view banner = settings.banner;
  while (!banner.empty() && banner.front() == ' ') banner.remove_prefix(1);
  return std::string(banner) + " Allfiles listing." + std::string(35, ' ') + " Page :";
}

// A listing line is copied as a fixed number of bytes where it can be (see
// FileWriter::LineWithSlack); so is a continuation line's text.
constexpr size_t kShortLine = FileWriter::kShortLine;
static_assert(kShortLine <= LineReader::kViewSlack && kShortLine <= FileWriter::kRoomSlack);
static_assert(kContinuationIndent + kContinuationText <= kShortLine);

// The continuation fix written in its pieces rather than built first.
void WriteContinuation(ByteSink& out, std::string_view line) {
  out.Append(kIndent);
  if (line.size() > kContinuationIndent) {
    out.Append(line.substr(kContinuationIndent, kContinuationText));
  }
  out.Append("\r\n");
}

// A line of a line reader's block into a file writer's buffer, continuation fix included,
// with one check of its room and no branch on the kind of line: every line of up to
// kShortLine bytes is copied as kShortLine bytes, and a continuation line then has its
// first columns blanked. (Continuation and entry lines come in no order a processor could
// guess.) False, with nothing written, for an entry line longer than that or a full buffer.
bool WriteShortLine(FileWriter& out, std::string_view line) {
  const size_t size = line.size();
  // All ones for a continuation line, else zero: the choices below are masks, not branches.
  const uintptr_t continuation = 0 - static_cast<uintptr_t>(size != 0 && line[0] == ' ');
  const size_t fixed =
      std::clamp(size, kContinuationIndent, kContinuationIndent + kContinuationText);
  const size_t n = (fixed & continuation) | (size & ~continuation);
  const char* const heads[2] = {line.data(), kIndent.data()};
  const char* head = heads[continuation & 1];
  if (n > kShortLine) return false;  // an entry line only
  char* p = out.Room(n + 2);
  if (p == nullptr) return false;
  std::memcpy(p, line.data(), kShortLine);
  std::memcpy(p, head, kContinuationIndent);
  p[n] = '\r';
  p[n + 1] = '\n';
  out.Wrote(n + 2);
  return true;
}

// A line as the listing shows it (the continuation fix applied) and its CR LF.
void WriteFixedLine(ByteSink& out, std::string_view line) {
  if (!line.empty() && line[0] == ' ') {
    WriteContinuation(out, line);
  } else {
    out.Line(line);
  }
}
void WriteFixedLine(FileWriter& out, std::string_view line) {
  if (!WriteShortLine(out, line)) WriteFixedLine(static_cast<ByteSink&>(out), line);
}

// Writes DIR lines into the listing body page by page.
class PageWriter : public SectionLines {
 public:
  PageWriter(ByteSink& body, const Settings& settings, int* page_lines, int64_t* listing_page)
      : body_(body),
        page_lines_(*page_lines),
        listing_page_(*listing_page),
        rule_(PageRule()),
        footer_(FooterHead(settings)),
        footer_head_(footer_.size()) {}

  // The first entry line goes below the section header as it stands, uncounted.
  void First(std::string_view line) override {
    if (const CutLine* cut = CutAt(0)) {
      write_whole(*cut, body_);
    } else {
      body_.Line(line);
    }
  }

  // A body that is a file writer's, as a listing's is, takes the lines straight into the
  // writer's buffer.
  void Block(const std::string_view* lines, size_t count) override {
    if (FileWriter* writer = body_.buffered_writer()) {
      WriteBlock(*writer, lines, count);
    } else {
      WriteBlock(body_, lines, count);
    }
  }

  // The last page filled up to the limit, one blank line more, then its rule and footer. The
  // next section header begins with the form feed.
  void End() override {
    for (int n = page_lines_; n < kPageLineLimit; ++n) body_.Line(" ");
    body_.Line(" ");
    ClosePage();
  }

 private:
  // A cut line that the listing shows whole is written with its every byte.
  template <class Sink>
  void WriteBlock(Sink& out, const std::string_view* lines, size_t count) {
    // The cuts come by index; the next one's index is kept at hand.
    const std::pair<size_t, CutLine>* next_cut = nullptr;
    const std::pair<size_t, CutLine>* cuts_end = nullptr;
    if (cuts != nullptr && !cuts->empty()) {
      next_cut = cuts->data();
      cuts_end = next_cut + cuts->size();
    }
    size_t cut_at = next_cut != nullptr ? next_cut->first : count;
    // Kept in a local: a store through the buffer's bytes could be a store to it.
    int page_lines = page_lines_;
    for (size_t j = 0; j < count; ++j) {
      if (page_lines >= kPageLineLimit) {
        page_lines = 0;
        ClosePage();
        body_.Line("\f");
      }
      const std::string_view line = lines[j];
      const CutLine* cut = nullptr;
      if (j == cut_at) {
        cut = &next_cut->second;
        ++next_cut;
        cut_at = next_cut != cuts_end ? next_cut->first : count;
      }
      if (cut != nullptr && (line.empty() || line[0] != ' ')) {
        write_whole(*cut, body_);
      } else {
        WriteFixedLine(out, line);
      }
      ++page_lines;
    }
    page_lines_ = page_lines;
  }

  // The rule and the footer are made once per section; a page only puts in its number.
  void ClosePage() {
    ++listing_page_;
    body_.Line(rule_);
    footer_.resize(footer_head_);
    AppendPlainNumber(listing_page_, &footer_);
    body_.Line(footer_);
  }

  ByteSink& body_;
  int& page_lines_;
  int64_t& listing_page_;
  const std::string rule_;
  std::string footer_;  // its head, then the number of the page last closed
  const size_t footer_head_;
};

// The entry section to the listing pages and to the copy, each when there is one; the copy
// takes the lines as the listing shows them, without its pages.
class SectionCopies : public SectionLines {
 public:
  SectionCopies(PageWriter* pages, EntryLineSink* copy) : pages_(pages), copy_(copy) {}

  void First(std::string_view line) override {
    if (pages_ != nullptr) {
      Pass();
      pages_->First(line);
    }
    if (copy_ != nullptr) copy_->EntryLine(line);
  }

  void Block(const std::string_view* lines, size_t count) override {
    if (pages_ != nullptr) {
      Pass();
      pages_->Block(lines, count);
    }
    if (copy_ == nullptr) return;
    for (size_t j = 0; j < count; ++j) copy_->EntryLine(ContinuationFix(lines[j], &fixed_));
  }

  void End() override {
    if (pages_ != nullptr) pages_->End();
  }

 private:
  // The pages get the cut lines whole, as the pass hands them over.
  void Pass() {
    pages_->cuts = cuts;
    pages_->write_whole = write_whole;
  }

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

int64_t CountSectionPages(LineReader& dir_file, DirStatusTally* tally) {
  if (tally == nullptr) {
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
  // Every line counts for the tally, only those after the first entry line for the pages.
  std::array<std::string_view, kLineBlockSize> block;
  bool found = false;
  int64_t after_first_entry = 0;
  while (const size_t n = dir_file.NextLines(block.data(), block.size())) {
    for (size_t j = 0; j < n; ++j) tally->Line(block[j]);
    if (found) {
      after_first_entry += static_cast<int64_t>(n);
      continue;
    }
    for (size_t j = 0; j < n; ++j) {
      if (StartsEntrySection(block[j])) {
        found = true;
        after_first_entry += static_cast<int64_t>(n - j - 1);
        break;
      }
    }
  }
  return SectionPages(after_first_entry);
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
  std::string footer = FooterHead(settings);
  AppendPlainNumber(page, &footer);
  return footer;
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
                         outcome != nullptr ? outcome : &local, args.pending);
}
