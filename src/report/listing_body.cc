#include "report/listing_body.h"

#include <array>
#include <memory>
#include <optional>

#include "base/picture.h"
#include "base/status_screen.h"
#include "dirfile/dir_line.h"
#include "dirfile/listing_section_header.h"
#include "dirfile/status_count.h"

namespace {

constexpr char kRuleChar = '\xCD';  // ═
constexpr int kRuleWidth = 78;
constexpr size_t kContinuationIndent = 33;
constexpr size_t kContinuationText = 45;  // DIR columns 34-78
constexpr std::string_view kIndent = "                                 ";
static_assert(kIndent.size() == kContinuationIndent);

std::string_view WithoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Writes DIR lines into the listing body page by page.
class PageWriter {
 public:
  PageWriter(ByteSink& body, const Settings& settings, int* page_lines, int64_t* listing_page)
      : body_(body), settings_(settings), page_lines_(*page_lines), listing_page_(*listing_page) {}

  // The first entry line goes below the section header as it stands, uncounted.
  void WriteFirst(std::string_view line) { body_.Line(line); }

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
  void CloseSection() {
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

// The bytes from a byte 26 on are no DIR text, but they are the host's: the maintained file
// keeps them after its text as they stood, end mark included.
void CopyTail(DosFs& fs, const std::string& source, uint64_t from, ByteSink& out) {
  std::unique_ptr<RandomFile> file = fs.OpenRandom(source, DosFs::Access::kRead);
  std::string chunk(64 * 1024, '\0');
  for (uint64_t offset = from;;) {
    const size_t got = file->ReadAt(offset, chunk.data(), chunk.size());
    if (got == 0) break;
    out.Append(std::string_view(chunk.data(), got));
    offset += got;
  }
  file->Close();
}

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
  ListingSectionOutcome& done = outcome != nullptr ? *outcome : local;
  done = ListingSectionOutcome{};
  const std::string dir_path(WithoutTrailingBlanks(args.dir_file_path));
  const bool listed = args.body != nullptr && settings.build_listings && args.dir_number <= 1000;

  // Marker check.
  std::unique_ptr<LineReader> input = fs.OpenLines(dir_path);
  std::string_view line;
  int listing_state = 0;
  bool rewriting = false;
  std::optional<HostStat> before_backup;
  if (!input->Next(&line) || !IsMarkerLine(line, args.header_path)) {
    listing_state = 1;
    input->Close();
    input.reset();
    // The DIR file as it is now: if it changes before the replace (the host appended an
    // upload), the rewrite made from the backup is dropped.
    before_backup = fs.Snapshot(dir_path);
    if (before_backup && DosFs::NobodyMayWrite(*before_backup)) {
      // Frozen by the sysop, or on a CD-ROM: counted and listed, never backed up or changed.
      done.read_only = true;
      input = fs.OpenLines(dir_path);
    } else if (fs.IsProtectedDirFile(dir_path + ".BAK")) {
      // The backup would take the place of another DIR file of the run: no backup, and so
      // no rewrite; the directory is listed from the DIR file itself.
      done.backup_is_dir_file = true;
      input = fs.OpenLines(dir_path);
    } else if (BackUpDirFile(fs, console, dir_path, &done.backup_path) == 0) {
      done.backed_up = true;
      rewriting = before_backup.has_value();
      input = fs.OpenLines(done.backup_path);
    } else {
      // A failed backup may exist cut short: it is no source for a rewrite, so the
      // directory is listed from the DIR file itself, which is left as it is.
      input = fs.OpenLines(dir_path);
    }
  }
  DirLineWatcher* const watcher = args.watcher;
  if (!listed && !rewriting && args.copy == nullptr && watcher == nullptr) {
    input->Close();
    return listing_state;
  }

  // Scan for the first entry line; the lines before it are neither listed nor kept.
  ShowStage(console, Stage::kReading);
  bool found = false;
  while (input->Next(&line)) {
    if (watcher != nullptr) watcher->DirLine(line);
    if (StartsEntrySection(line)) {
      found = true;
      break;
    }
  }
  if (!found) {
    // No entry section: a listed directory's page is closed all the same, since its header
    // began one, and a DIR file being maintained is left unchanged rather than losing its
    // lines.
    input->Close();
    if (listed) PageWriter(*args.body, settings, page_lines, listing_page).CloseSection();
    return listing_state;
  }

  std::unique_ptr<DirRewrite> rewrite;
  if (rewriting) {
    rewrite = fs.BeginDirRewrite(dir_path, *before_backup);
    rewrite->Line(MarkerLine(args.header_path));
    rewrite->Line(line);
  }
  std::optional<PageWriter> pages;
  if (listed) {
    pages.emplace(*args.body, settings, page_lines, listing_page);
    pages->WriteFirst(line);
  }
  if (args.copy != nullptr) args.copy->EntryLine(line);
  std::string fixed;

  // Blocks: each read whole, then written whole. The block's lines stay where the reader
  // read them, so memory stays bounded by one block whatever the DIR file's size.
  std::array<std::string_view, kLineBlockSize> block;
  int64_t lines_read = 0;
  int64_t lines_handled = 0;
  while (const size_t n = input->NextLines(block.data(), block.size())) {
    // Each count is shown once per block, as the last of its lines' counts: a frame of the
    // screen comes far less often than a block, so nothing shown is lost.
    ShowStage(console, Stage::kReading);
    lines_read += static_cast<int64_t>(n);
    ShowLineCount(console, Stage::kScanning, lines_read);

    ShowStage(console, Stage::kWriting);
    for (size_t j = 0; j < n; ++j) {
      if (watcher != nullptr) watcher->DirLine(block[j]);
      if (rewrite) rewrite->Line(block[j]);
      if (pages) pages->Write(block[j]);
      if (args.copy != nullptr) args.copy->EntryLine(ContinuationFix(block[j], &fixed));
    }
    lines_handled += static_cast<int64_t>(n);
    ShowLineCount(console, Stage::kWriting, lines_handled);
  }
  if (pages) pages->CloseSection();

  ClearLineCount(console, Stage::kScanning, lines_read);
  ClearLineCount(console, Stage::kWriting, lines_handled);
  const bool text_ended = input->text_ended();
  const uint64_t text_end = input->consumed();
  input->Close();
  if (rewrite && text_ended) CopyTail(fs, done.backup_path, text_end, *rewrite);
  if (rewrite) {
    const DirRewrite::Outcome result = rewrite->Commit();
    done.rewritten = result == DirRewrite::Outcome::kReplaced;
    done.held_open = result == DirRewrite::Outcome::kHeldOpen;
    done.owner_not_kept = result == DirRewrite::Outcome::kOwnerNotKept;
  }
  return listing_state;
}
