#include "report/listing_body.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "dirfile/status_count.h"
#include "host/file_writer.h"
#include "host/unforeseen_error.h"
#include "report/listing_section_header.h"
#include "screen/status_screen.h"
#include "support/dir_lines.h"
#include "support/faulty_host_fs.h"
#include "support/fixed_clock.h"
#include "support/golden.h"
#include "support/memory_host_fs.h"
#include "support/test_settings.h"

namespace {

constexpr char kDirPath[] = "C:\\BBS\\DIR1";
constexpr char kDirHost[] = "/c/BBS/DIR1";
constexpr char kBackupHost[] = "/c/BBS/DIR1.BAK";
constexpr char kHeaderPath[] = "C:\\BBS\\VORLA\\DIR1.VRL";
constexpr char kMarker[] = "%C:\\BBS\\VORLA\\DIR1.VRL";

// Keeps the last count shown in each line-count field while the section is written.
class CountDisplay : public Display {
 public:
  void Changed(const CellGrid& cells, int, int, bool) override {
    Take(cells[17], &last_read);
    Take(cells[19], &last_written);
  }
  void MessageLine(std::string_view text) override { messages.emplace_back(text); }
  void Finish(const CellGrid&, int, int) override {}

  std::string last_read, last_written;
  std::vector<std::string> messages;

 private:
  static void Take(const std::array<Cell, kScreenCols>& row, std::string* last) {
    std::string text;
    for (int c = 64; c < 72; ++c) text.push_back(static_cast<char>(row[c].ch));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (!text.empty()) *last = text.substr(1);
  }
};

class ListingBodyTest : public testing::Test {
 protected:
  ListingBodyTest()
      : memory_(clock_),
        faulty_(memory_),
        fs_(faulty_, clock_, Drives(), "/c"),
        console_(display_) {
    memory_.PutDir("/c/BBS/VORLA");
    settings_.build_listings = true;
  }

  static DriveMap Drives() {
    DriveMap drives;
    drives.roots['C' - 'A'] = "/c";
    return drives;
  }

  struct Result {
    int state;
    std::string body;
    ListingSectionOutcome outcome;
  };

  // Lists the DIR file as directory `dir_number` with the section header just written.
  Result List(int dir_number = 1, bool with_body = true) {
    StringSink body;
    ListingSectionArgs args;
    args.dir_file_path = kDirPath;
    args.header_path = kHeaderPath;
    args.dir_number = dir_number;
    args.body = with_body ? &body : nullptr;
    Result r;
    r.state = WriteListingSection(fs_, console_, settings_, args, &page_lines_, &listing_page_,
                                  &r.outcome);
    r.body = body.text();
    return r;
  }

  // Lists the DIR file as directory 1 into a listing file of its own, as a run does, and
  // returns that file's bytes.
  std::string ListIntoFile() {
    std::unique_ptr<FileWriter> file = fs_.Create("C:\\BBS\\ALLFILES.TXT");
    ListingSectionArgs args;
    args.dir_file_path = kDirPath;
    args.header_path = kHeaderPath;
    args.dir_number = 1;
    args.body = file.get();
    WriteListingSection(fs_, console_, settings_, args, &page_lines_, &listing_page_);
    file->Close();
    return memory_.GetFile("/c/BBS/ALLFILES.TXT").value_or("");
  }

  std::string DirFile() { return memory_.GetFile(kDirHost).value_or("<missing>"); }

  FixedClock clock_{1992, 3, 7, 21, 5, 9};
  MemoryHostFs memory_;
  FaultyHostFs faulty_;
  DosFs fs_;
  CountDisplay display_;
  Console console_;
  Settings settings_ = ReportSettings();
  int page_lines_ = 10;
  int64_t listing_page_ = 0;
};

// The body cut into pages at their footers: each page's lines without rule and footer.
struct Page {
  std::vector<std::string> lines;
  std::string footer;
};
std::vector<Page> Pages(const std::string& body) {
  std::vector<Page> pages(1);
  const std::vector<std::string> lines = SplitLines(body);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == PageRule()) {
      pages.back().footer = i + 1 < lines.size() ? lines[++i] : "";
      pages.emplace_back();
    } else {
      pages.back().lines.push_back(lines[i]);
    }
  }
  pages.pop_back();  // what follows the last footer (nothing in a closed section)
  return pages;
}

TEST_F(ListingBodyTest, FooterCarriesThePageNumber) {
  const std::string footer9 = PageFooter(settings_, 9);
  EXPECT_EQ("VORLA v:3.60  Allfiles listing." + std::string(35, ' ') + " Page : 9 ", footer9);
  EXPECT_EQ(76u, footer9.size());
  EXPECT_EQ(77u, PageFooter(settings_, 10).size());
  EXPECT_EQ(std::string(78, '\xCD'), PageRule());
}

TEST_F(ListingBodyTest, PageShapesAtTheirEdges) {
  struct Case {
    int entry_lines;                 // entry section: the first entry line and what follows it
    std::vector<size_t> page_lines;  // DIR and fill lines per page, form feed included
    int last_fill;                   // single-blank lines closing the last page
  };
  const Case kCases[] = {
      {1, {1 + 47 + 1}, 48},
      {48, {48 + 1}, 1},
      {49, {48, 1 + 1 + 56 + 1}, 57},
      {48 + 57, {48, 1 + 57 + 1}, 1},
      {48 + 58, {48, 1 + 57, 1 + 1 + 56 + 1}, 57},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.entry_lines << " entry-section lines");
    std::vector<std::string> dir = {"Header line of the sysop", ""};
    for (int i = 1; i <= c.entry_lines; ++i) {
      dir.push_back(i % 3 == 2 ? " continued description"
                               : EntryLine("FILE.ZIP", i, "03-01-92", "A file"));
    }
    memory_.PutFile(kDirHost, CrLfLines(dir));
    page_lines_ = 10;
    listing_page_ = 8;
    const Result r = List();
    const std::vector<Page> pages = Pages(r.body);
    ASSERT_EQ(c.page_lines.size(), pages.size());
    for (size_t p = 0; p < pages.size(); ++p) {
      SCOPED_TRACE(testing::Message() << "page " << p + 9);
      EXPECT_EQ(c.page_lines[p], pages[p].lines.size());
      EXPECT_EQ(PageFooter(settings_, static_cast<int64_t>(p) + 9), pages[p].footer);
      if (p > 0) {
        EXPECT_EQ("\f", pages[p].lines[0]);
      }
    }
    const std::vector<std::string>& last = pages.back().lines;
    for (size_t i = last.size() - c.last_fill; i < last.size(); ++i) EXPECT_EQ(" ", last[i]);
    EXPECT_NE(" ", last[last.size() - c.last_fill - 1]);
    EXPECT_EQ(dir[2], pages[0].lines[0]);
    EXPECT_EQ(8 + static_cast<int64_t>(pages.size()), listing_page_);
    EXPECT_EQ(1, r.state);
  }
}

TEST_F(ListingBodyTest, PagesCountedAheadAreThePagesWritten) {
  const std::string entry = EntryLine("FILE.ZIP", 1, "03-01-92", "A file");
  const auto many = [&](int n, const char* end) {
    std::string text;
    for (int i = 0; i < n; ++i) text += (i % 2 ? " continued" : entry) + end;
    return text;
  };
  const struct {
    const char* label;
    std::string dir;
  } kCases[] = {
      {"no entry line", "Header line\r\n\r\n@X0F colours\r\n"},
      {"empty", ""},
      {"one entry line", entry + "\r\n"},
      {"48 lines", many(48, "\r\n")},
      {"49 lines", many(49, "\r\n")},
      {"marker line, then 105", std::string(kMarker) + "\r\n" + many(105, "\r\n")},
      {"106 after a header", "Header line\r\n" + many(106, "\r\n")},
      {"lone LF and CR ends", many(60, "\n") + many(60, "\r")},
      {"text ended by byte 26", many(50, "\r\n") + "\x1A" + many(50, "\r\n")},
      {"last line without its end", many(300, "\r\n") + entry},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    memory_.PutFile(kDirHost, c.dir);
    const int64_t counted = CountSectionPages(*fs_.OpenLines("C:\\BBS\\DIR1"));
    DirCounters counts;
    DirStatusTally tally(counts);
    EXPECT_EQ(counted, CountSectionPages(*fs_.OpenLines("C:\\BBS\\DIR1"), &tally));
    page_lines_ = kSectionHeaderLines;
    listing_page_ = 3;
    List();
    EXPECT_EQ(listing_page_ - 3, counted);
  }
}

TEST_F(ListingBodyTest, StatusTakenWithThePagesIsTheStatusCount) {
  // Every line counts for the status, the first entry line and those before it included.
  const auto entry = [](const char* name, const char* size, const char* date) {
    return EntryText(name, size, date, "Some file");
  };
  const std::string huge(300 * 1024, 'x');  // past the reader's longest view
  const struct {
    const char* label;
    std::string dir;
  } kCases[] = {
      {"every status, before and after the first entry",
       CrLfLines({"Header " + entry("HEAD.ZIP", "7", "01-01-91"), "",
                  entry("A.ZIP", "10", "01-01-91"), entry("B.ZIP", "20", "DELETED"),
                  entry("C.ZIP", "30", "OFF-LINE"),
                  "                                 | more about C", entry("D.ZIP", "5", "deleted"),
                  entry("E.ZIP", "", "DELETED"), entry("/F.ZIP", "40", "01-01-91")})},
      {"marker line first", CrLfLines({kMarker, entry("A.ZIP", "1", "01-01-91")})},
      {"fractions rounding half to even",
       CrLfLines({entry("A", ".5", "01-01-91"), entry("B", ".5", "01-01-91"),
                  entry("C", "2.5", "01-01-91"), entry("D", "-0.7", "01-01-91"),
                  entry("E", "1.25", "DELETED")})},
      {"sizes too large to add",
       CrLfLines({entry("A", "9E99999", "01-01-91"), entry("B", "9E18", "01-01-91"),
                  entry("C", "9E18", "01-01-91"), entry("D", "12345678", "OFF-LINE")})},
      {"no entry section", CrLfLines({"Header line", "@X0F colours", ""})},
      {"text ended by byte 26", CrLfLines({entry("A", "3", "01-01-91")}) + "\x1A" +
                                    CrLfLines({entry("B", "4", "01-01-91")})},
      {"lines longer than the reader holds",
       CrLfLines({entry("A", "8", "01-01-91") + huge, " " + huge, entry("B", "9", "DELETED")})},
      {"lone LF and CR ends, last line open", entry("A", "1", "01-01-91") + "\n" +
                                                  entry("B", "2", "OFF-LINE") + "\r" +
                                                  entry("C", "3", "01-01-91")},
      {"many blocks",
       [&] {
         std::vector<std::string> lines;
         for (size_t i = 0; i < 3 * kLineBlockSize + 7; ++i) {
           lines.push_back(entry("F.ZIP", i % 3 ? "1.5" : "2", i % 5 ? "01-01-91" : "DELETED"));
         }
         return CrLfLines(lines);
       }()},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    memory_.PutFile(kDirHost, c.dir);
    // Both start from the screen the listing of a directory leaves.
    ShowStage(console_, Stage::kWriting);
    DirCounters counted;
    counted.DirFiles[kSlotTotal] = 4;  // the conference totals stand aside
    CountDirStatus(fs_, console_, kDirPath, counted, false);
    const CellGrid counted_screen = console_.cells();

    DirCounters tallied;
    DirStatusTally tally(tallied);
    EXPECT_EQ(CountSectionPages(*fs_.OpenLines(kDirPath)),
              CountSectionPages(*fs_.OpenLines(kDirPath), &tally));
    ShowStage(console_, Stage::kWriting);
    DirCounters taken;
    taken.DirFiles[kSlotTotal] = 4;
    ASSERT_TRUE(TakeDirStatus(console_, tallied, taken));
    EXPECT_EQ(counted.DirFiles, taken.DirFiles);
    EXPECT_EQ(counted.DirBytes, taken.DirBytes);
    EXPECT_TRUE(counted_screen == console_.cells());
  }
  // Counts already begun round by their own total: those are left to a count.
  DirCounters begun;
  begun.DirBytes[kSlotDeleted] = 1;
  EXPECT_FALSE(TakeDirStatus(console_, DirCounters{}, begun));
  EXPECT_EQ(1, begun.DirBytes[kSlotDeleted]);
}

TEST_F(ListingBodyTest, ListedLinesAreTheDirLinesWithTheContinuationFix) {
  const std::string long_continuation =
      " " + std::string(32, '-') + std::string(45, 'D') + "beyond column 78";
  const std::vector<std::string> dir = {
      kMarker,
      "Lines before the first entry are not listed",
      EntryLine("#HASH.ZIP", 10, "03-01-92", "starts the section although not counted"),
      " ",
      long_continuation,
      " short",
      "",
      "%C:\\BBS\\SOMEFILE",
      "@X1F colour line",
      EntryLine("OLD.ZIP", 20, "DELETED", "deleted entry"),
  };
  memory_.PutFile(kDirHost, CrLfLines(dir));
  const Result r = List();
  EXPECT_EQ(0, r.state);
  const std::vector<Page> pages = Pages(r.body);
  ASSERT_EQ(1u, pages.size());
  const std::vector<std::string> expected = {dir[2],
                                             std::string(33, ' '),
                                             std::string(33, ' ') + std::string(45, 'D'),
                                             std::string(33, ' '),
                                             "",
                                             dir[7],
                                             dir[8],
                                             dir[9]};
  const std::vector<std::string>& lines = pages[0].lines;
  ASSERT_EQ(8u + 40 + 1, lines.size());
  EXPECT_EQ(expected, std::vector<std::string>(lines.begin(), lines.begin() + 8));
  EXPECT_EQ(CrLfLines(dir), DirFile());  // a maintained DIR file is not touched
  EXPECT_FALSE(memory_.Exists(kBackupHost));
}

TEST_F(ListingBodyTest, ContinuationFix) {
  struct Case {
    std::string line, listed;
  };
  const std::string blanks(33, ' ');
  const Case kCases[] = {
      {"", ""},
      {" ", blanks},
      {" " + std::string(32, 'x'), blanks},
      {" " + std::string(32, 'x') + "abc", blanks + "abc"},
      {" " + std::string(32, 'x') + std::string(45, 'y') + "zz", blanks + std::string(45, 'y')},
      {"NOBLANK.ZIP  continued", "NOBLANK.ZIP  continued"},
  };
  std::string scratch;
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "line \"" << c.line << "\"");
    EXPECT_EQ(c.listed, ContinuationFix(c.line, &scratch));
  }
}

TEST_F(ListingBodyTest, LongDirFileListedAsOneBlockWouldBe) {
  // 600 lines after the first entry line cross the block ends at 250 and 500.
  std::vector<std::string> dir = {EntryLine("FIRST.ZIP", 1, "03-01-92", "first")};
  for (int i = 1; i <= 600; ++i) {
    dir.push_back(i % 2 ? EntryLine("F.ZIP", i, "03-01-92", "entry") : " " + std::to_string(i));
  }
  memory_.PutFile(kDirHost, CrLfLines(dir));
  const Result r = List();
  const std::vector<Page> pages = Pages(r.body);
  // 47 lines after the first on page 1, 57 on each later page, the rest on the last.
  ASSERT_EQ(1u + (600 - 47 + 56) / 57, pages.size());
  std::vector<std::string> listed;
  for (size_t p = 0; p < pages.size(); ++p) {
    const std::vector<std::string>& lines = pages[p].lines;
    if (p > 0) {
      EXPECT_EQ("\f", lines[0]);
    }
    listed.insert(listed.end(), lines.begin() + (p > 0 ? 1 : 0), lines.end());
  }
  while (!listed.empty() && listed.back() == " ") listed.pop_back();  // the closing fill
  std::string scratch;
  ASSERT_EQ(dir.size(), listed.size());
  for (size_t i = 0; i < dir.size(); ++i) {
    ASSERT_EQ(std::string(ContinuationFix(dir[i], &scratch)), listed[i]) << "line " << i;
  }
  EXPECT_EQ("600", display_.last_read);
  EXPECT_EQ("600", display_.last_written);
  // The counters are blanked at the end.
  for (int c = 64; c < 70; ++c) EXPECT_EQ(' ', console_.cells()[17][c].ch);
  // The rewritten DIR file holds every line.
  EXPECT_EQ(kMarker + std::string("\r\n") + CrLfLines(dir), DirFile());
}

TEST_F(ListingBodyTest, AListingFileGetsTheBytesAStringWould) {
  // Written into a listing file the lines go straight into its writer's buffer: the same
  // bytes over many buffers' worth, with continuation lines of every length, entry lines
  // on both sides of the length copied as a whole, empty lines, page breaks and a line cut
  // by the reader in between.
  std::vector<std::string> dir = {"Header", EntryLine("FIRST.ZIP", 1, "03-01-92", "first")};
  for (int i = 1; i <= 9000; ++i) {
    if (i % 3 == 0) {
      dir.push_back(std::string(1 + i % 90, ' ') + std::string(i % 70, 'c'));
    } else if (i % 7 == 0) {
      dir.emplace_back();
    } else if (i % 11 == 0) {
      dir.push_back("LONG.ZIP" + std::string(70 + i % 15, 'L'));
    } else {
      dir.push_back(EntryLine("F" + std::to_string(i) + ".ZIP", i, "03-01-92", "entry"));
    }
    if (i == 4000) dir.push_back(EntryLine("CUT.ZIP", 1, "03-01-92", std::string(300000, 'x')));
  }
  memory_.PutFile(kDirHost, CrLfLines(dir));
  const Result in_string = List();
  ASSERT_GT(in_string.body.size(), 2 * FileWriter::kBufferSize);
  // The rewrite takes the lines straight into its writer's buffer too.
  ASSERT_TRUE(in_string.outcome.rewritten);
  EXPECT_TRUE(DirFile() == kMarker + std::string("\r\n") +
                               CrLfLines(std::vector<std::string>(dir.begin() + 1, dir.end())));
  page_lines_ = 10;
  listing_page_ = 0;
  EXPECT_TRUE(in_string.body == ListIntoFile());
}

TEST_F(ListingBodyTest, AShortLineEndingTheReadersBufferIsCopiedWithinItsSlack) {
  // The last line of the first block of lines is short and its CR LF are the last bytes of
  // the reader's first read: copied as a fixed number of bytes, into the listing and into
  // the rewrite, it is read past the buffer's end, where its slack lies (a sanitizer build
  // tells when it does not).
  std::string text = "Header\r\n" + EntryLine("FIRST.ZIP", 1, "03-01-92", "first") + "\r\n";
  const std::string last = "SHORT.ZIP\r\n";
  const size_t fillers = kLineBlockSize - 1;
  const size_t room = LineReader::kBlockSize - text.size() - last.size();
  for (size_t i = 0; i < fillers; ++i) {
    const size_t length = room / fillers + (i < room % fillers ? 1 : 0) - 2;
    text += EntryLine("F.ZIP", static_cast<long>(i), "03-01-92", std::string(length - 33, 'd')) +
            "\r\n";
  }
  text += last;
  ASSERT_EQ(LineReader::kBlockSize, text.size());
  text += EntryLine("AFTER.ZIP", 1, "03-01-92", "after") + "\r\n";
  memory_.PutFile(kDirHost, text);
  const std::string body = ListIntoFile();
  EXPECT_NE(body.find("\r\nSHORT.ZIP\r\n"), std::string::npos);
  EXPECT_TRUE(DirFile() == kMarker + std::string("\r\n") + text.substr(8));
}

TEST_F(ListingBodyTest, DirFileKeptInItsMaintainedForm) {
  const std::string entry1 = EntryLine("ONE.ZIP", 100, "03-01-92", "first file");
  const std::string entry2 = EntryLine("TWO.ZIP", 200, "OFF-LINE", "second file");
  const std::string continuation = " " + std::string(40, ' ') + std::string(60, 'c');
  const std::string entries = CrLfLines({entry1, continuation, "", "@X0F", "%C:\\X", entry2});
  struct Case {
    const char* label;
    std::string dir;  // the DIR file before the pass
    int dir_number;
    bool listings;  // listings built in this run
    int state;
    std::string dir_after;  // "" = unchanged
    bool listed;
  };
  const std::string marked = kMarker + std::string("\r\n");
  const std::string tail =
      EntryLine("HIDDEN.ZIP", 5, "03-02-92", "after the end mark") + "\r\n\x1a";
  const Case kCases[] = {
      {"header lines dropped", CrLfLines({"Sysop's header", "@X1F", "", "%C:\\OLD"}) + entries, 1,
       true, 1, marked + entries, true},
      {"stale marker replaced", CrLfLines({"%C:\\OLD\\VORLA\\DIR1.VRL"}) + entries, 1, true, 1,
       marked + entries, true},
      {"marker kept", marked + CrLfLines({"Sysop's header"}) + entries, 1, true, 0, "", true},
      {"marker with blank after it is no marker", CrLfLines({kMarker + std::string(" ")}) + entries,
       1, true, 1, marked + entries, true},
      {"private uploads maintained, never listed", entries, 1001, true, 1, marked + entries, false},
      {"maintained, listings off", marked + entries, 1, false, 0, "", false},
      {"rewritten, listings off", entries, 1, false, 1, marked + entries, false},
      {"no entry line", CrLfLines({"Sysop's header", " continuation", "%C:\\X"}), 1, true, 1, "",
       true},
      {"empty DIR file", "", 1, true, 1, "", true},
      // The text ends at a byte 26; what stands after it is not DIR text, but the host's
      // bytes all the same: the maintained file keeps them as they were.
      {"bytes after the end mark kept", CrLfLines({"Sysop's header"}) + entries + "\x1a" + tail, 1,
       true, 1, marked + entries + "\x1a" + tail, true},
      {"end mark right after an entry", CrLfLines({"Sysop's header", entry1}) + entry2 + "\x1a", 1,
       true, 1, marked + CrLfLines({entry1, entry2}) + "\x1a", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    memory_.PutFile(kDirHost, c.dir, FixedClock::EpochOf(1992, 3, 1, 10, 0, 0));
    memory_.PutFile(kBackupHost, "an older backup");
    settings_.build_listings = c.listings;
    page_lines_ = 10;
    listing_page_ = 3;
    const Result r = List(c.dir_number);
    EXPECT_EQ(c.state, r.state);
    EXPECT_EQ(c.dir_after.empty() ? c.dir : c.dir_after, DirFile());
    EXPECT_EQ(!c.dir_after.empty(), r.outcome.rewritten);
    if (c.state == 1) {
      EXPECT_EQ(c.dir, memory_.GetFile(kBackupHost));
      EXPECT_EQ("C:\\BBS\\DIR1.BAK", r.outcome.backup_path);
      EXPECT_TRUE(r.outcome.backed_up);
    } else {
      EXPECT_EQ("an older backup", memory_.GetFile(kBackupHost));
    }
    EXPECT_EQ(c.listed, !r.body.empty());
    EXPECT_EQ(c.listed ? 4 : 3, listing_page_);
    if (c.listed && c.dir.find(entry1) != std::string::npos) {
      EXPECT_EQ(entry1, SplitLines(r.body)[0]);
    }
    // Nothing is left beside the DIR file but its backup.
    EXPECT_EQ((std::vector<std::string>{kDirHost, kBackupHost, "/c/BBS/VORLA"}),
              memory_.Entries("/c/BBS"));
  }
}

TEST_F(ListingBodyTest, SectionWithoutEntriesClosesItsPage) {
  // The section header began a page, so the page is filled and closed like any other: the
  // next section's form feed and the index's page numbers stay in step.
  std::vector<std::string> closed(kPageLineLimit - 10 + 1, " ");
  closed.push_back(PageRule());
  closed.push_back(PageFooter(settings_, 4));
  const std::string no_entries = CrLfLines({"Sysop's header", "", " continuation", "@X0F"});
  struct Case {
    const char* label;
    std::string dir;
    int state;
  };
  const Case kCases[] = {
      {"without its marker line", no_entries, 1},
      {"with its marker line", kMarker + std::string("\r\n") + no_entries, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    memory_.PutFile(kDirHost, c.dir);
    memory_.Remove(kBackupHost);
    page_lines_ = 10;
    listing_page_ = 3;
    const Result r = List();
    EXPECT_EQ(c.state, r.state);
    EXPECT_EQ(closed, SplitLines(r.body));
    EXPECT_EQ(4, listing_page_);
    EXPECT_EQ(c.dir, DirFile());
    EXPECT_FALSE(r.outcome.rewritten);
    EXPECT_EQ(c.state == 1, memory_.GetFile(kBackupHost) == c.dir);
  }
}

TEST_F(ListingBodyTest, EntriesOfEveryDosNameAreKept) {
  // File names may begin with punctuation, "z" or the braces: such a first entry starts the
  // entry section, so neither the rewrite nor the listing drops it.
  for (const char* name : {"!K6DEMO!.ZIP", "zOOM.ZIP", "~TILDE.ZIP"}) {
    SCOPED_TRACE(name);
    const std::string entries =
        CrLfLines({EntryLine(name, 4000, "03-01-92", "odd name"), " more about it",
                   EntryLine("NEXT.ZIP", 5, "03-01-92", "next")});
    memory_.PutFile(kDirHost, CrLfLines({"Sysop's header"}) + entries);
    const Result r = List();
    EXPECT_EQ(kMarker + std::string("\r\n") + entries, DirFile());
    EXPECT_EQ(EntryLine(name, 4000, "03-01-92", "odd name"), SplitLines(r.body)[0]);
  }
}

TEST_F(ListingBodyTest, FailedRewriteLeavesTheDirFileAsItWas) {
  const std::string dir = CrLfLines({"Sysop's header", EntryLine("ONE.ZIP", 1, "03-01-92", "one"),
                                     " more", EntryLine("TWO.ZIP", 2, "03-01-92", "two")});
  struct Case {
    const char* label;
    HostFault fault;
  };
  // The backup takes the DIR file's size; the new DIR file is the next to be written there.
  const Case kCases[] = {
      {"disk full while writing",
       HostFault(HostOp::kWrite, ENOSPC).Path("/c/BBS/").Allow(dir.size() + 10)},
      {"sync refused", HostFault(HostOp::kSync, EIO).Path("/c/BBS/")},
      // The backup is renamed into place too: only the new DIR file's rename is refused.
      {"rename refused", HostFault(HostOp::kRename, EACCES).Path("/c/BBS/DIR1$$$")},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    memory_.PutFile(kDirHost, dir, FixedClock::EpochOf(1992, 3, 1, 10, 0, 0));
    faulty_.ClearFaults();
    faulty_.Fail(c.fault);
    EXPECT_THROW(List(), UnforeseenError);
    faulty_.ClearFaults();
    EXPECT_EQ(dir, DirFile());
    EXPECT_EQ(dir, memory_.GetFile(kBackupHost));
    EXPECT_EQ((std::vector<std::string>{kDirHost, kBackupHost, "/c/BBS/VORLA"}),
              memory_.Entries("/c/BBS"));
  }
}

TEST_F(ListingBodyTest, DirFileGrownSinceTheBackupIsNotReplaced) {
  const std::string dir = CrLfLines({"Sysop's header", EntryLine("ONE.ZIP", 1, "03-01-92", "one")});
  const std::string upload = CrLfLines({EntryLine("NEW.ZIP", 9, "03-07-92", "uploaded meanwhile")});
  memory_.PutFile(kDirHost, dir, FixedClock::EpochOf(1992, 3, 1, 10, 0, 0));
  bool appended = false;
  faulty_.SetHook([&](HostOp op, const std::string& path) {
    // The host appends an upload once the pass has opened the DIR file to back it up
    // and maintain it.
    if (op == HostOp::kOpen && path == kBackupHost + std::string("$$$") && !appended) {
      appended = true;
      std::unique_ptr<HostFile> file;
      ASSERT_EQ(0, memory_.Open(kDirHost, OpenMode::kAppend, 0644, &file));
      ASSERT_EQ(0, file->Write(upload.data(), upload.size()));
      file->Close();
    }
  });
  const Result r = List();
  faulty_.SetHook(nullptr);
  EXPECT_TRUE(appended);
  EXPECT_EQ(1, r.state);
  EXPECT_FALSE(r.outcome.rewritten);
  EXPECT_EQ(dir + upload, DirFile());
  EXPECT_EQ(EntryLine("ONE.ZIP", 1, "03-01-92", "one"), SplitLines(r.body)[0]);
  EXPECT_EQ((std::vector<std::string>{kDirHost, kBackupHost, "/c/BBS/VORLA"}),
            memory_.Entries("/c/BBS"));
}

TEST_F(ListingBodyTest, FailedBackupListsTheDirFileWithoutRewritingIt) {
  const std::string dir = CrLfLines({"Sysop's header", EntryLine("ONE.ZIP", 1, "03-01-92", "one"),
                                     EntryLine("TWO.ZIP", 2, "03-01-92", "two")});
  memory_.PutFile(kDirHost, dir);
  const std::string listed_normally = List().body;
  memory_.PutFile(kDirHost, dir);
  memory_.Remove(kBackupHost);
  // The backup is cut short by a full disk.
  faulty_.Fail(HostFault(HostOp::kWrite, ENOSPC).Path(".BAK").Allow(5));
  listing_page_ = 0;
  page_lines_ = 10;
  const Result r = List();
  EXPECT_EQ(1, r.state);
  EXPECT_FALSE(r.outcome.backed_up);
  EXPECT_FALSE(r.outcome.rewritten);
  EXPECT_EQ(dir, DirFile());
  EXPECT_EQ(listed_normally, r.body);
  EXPECT_EQ(1, std::count(display_.messages.begin(), display_.messages.end(), "File Not found"));
}

// Three directories in a row as the directory pass writes them: index line, section header,
// section. The first crosses a page (footers of pages 9 and 10), the second holds no entry
// line and closes its page 11 all the same, so the third starts on page 12.
TEST_F(ListingBodyTest, SectionsInARowMatchGolden) {
  std::vector<std::vector<std::string>> dirs(3);
  dirs[0] = {"Header of the sysop"};
  for (int i = 1; i <= 49; ++i) {
    dirs[0].push_back(i % 4 == 0 ? "                                 continued text for " +
                                       std::to_string(i - 1)
                                 : EntryLine(("FILE" + std::to_string(i) + ".ZIP").c_str(),
                                             1000 * i, "03-01-92", "A file"));
  }
  dirs[1] = {"Nothing here yet", "@X0F"};
  dirs[2] = {EntryLine("LAST.ZIP", 77, "OFF-LINE", "off line"), " and a continuation"};
  const char* kDescriptions[] = {"Utilities", "Empty directory", "Archives"};
  StringSink index, body;
  listing_page_ = 8;
  for (int d = 0; d < 3; ++d) {
    memory_.PutFile(kDirHost, CrLfLines(dirs[d]));
    index.Line(IndexEntryLine(kDescriptions[d], listing_page_ + 1));
    WriteListingSectionHeader(body, DirCounters{}, kDescriptions[d], &page_lines_, settings_);
    ListingSectionArgs args;
    args.dir_file_path = kDirPath;
    args.header_path = kHeaderPath;
    args.dir_number = d + 1;
    args.body = &body;
    WriteListingSection(fs_, console_, settings_, args, &page_lines_, &listing_page_);
  }
  EXPECT_EQ(12, listing_page_);
  EXPECT_TRUE(MatchesGolden("report/listing_sections.txt", index.text() + body.text()));
}

TEST_F(ListingBodyTest, MissingDirFileStopsTheRun) { EXPECT_THROW(List(), UnforeseenError); }

}  // namespace

TEST_F(ListingBodyTest, ALineOfManyMegabytesReachesTheDirFileAndTheListingWhole) {
  // An entry line far longer than the reader keeps in memory, and a continuation line as
  // long: the first is kept and listed byte for byte, the second listed as its columns.
  const std::string entry = "HUGE.ZIP        12345  12-31-91  " + std::string(3 << 20, 'd');
  const std::string continuation(3 << 20, ' ');
  const std::string tail = "LAST.ZIP          100  01-01-92  Last\r\n";
  memory_.PutFile(kDirHost,
                  "Header\r\n" + entry + "\r\n" + continuation + "\r\n" + tail + entry + "\r\n");
  const Result r = List();
  EXPECT_TRUE(r.outcome.rewritten);
  EXPECT_TRUE(DirFile() == "%" + std::string(kHeaderPath) + "\r\n" + entry + "\r\n" + continuation +
                               "\r\n" + tail + entry + "\r\n");
  EXPECT_NE(r.body.find(entry + "\r\n" + std::string(78, ' ') + "\r\n" + tail + entry),
            std::string::npos);
}

TEST_F(ListingBodyTest, ABackupMadeAsTheFirstLineIsReadLacksNoByte) {
  // The backup is made from the bytes the pass reads; where the marker check's read left
  // some of them behind, the file is read again from its first byte.
  const std::string marker = "%" + std::string(kHeaderPath) + "\r\n";
  const std::string entry = "HUGE.ZIP        12345  12-31-91  d";
  const std::string huge = entry + std::string(1 << 20, 'd') + "\r\n";
  const std::string tail = "\x1aLAST.ZIP          100  01-01-92  Last\r\n";
  struct Case {
    const char* label;
    std::string dir;
    std::string maintained;  // the DIR file after the pass
  };
  const Case kCases[] = {
      {"first line longer than the reader holds", huge, marker + huge},
      {"text ended in the first line", entry + tail, marker + entry + "\r\n" + tail},
      {"text ended at once", tail, tail},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    memory_.PutFile(kDirHost, c.dir);
    const Result r = List();
    EXPECT_TRUE(r.outcome.backed_up);
    EXPECT_EQ(c.maintained != c.dir, r.outcome.rewritten);
    EXPECT_TRUE(memory_.GetFile(kBackupHost) == c.dir);
    EXPECT_TRUE(DirFile() == c.maintained);
  }
}
