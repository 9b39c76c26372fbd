// Whole runs with /NEW:nn and /ZIP over the fixture BBS (fixture_bbs.h) in process:
// NEWFILES.TXT against its golden copy, the archives of the listings made, every other
// output as a run without the words writes it, and no DIR file opened more often for them.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "conference/conference_test_tree.h"
#include "conference/fixture_bbs.h"
#include "report/zip_writer.h"
#include "run/run_driver.h"
#include "support/fixed_clock.h"
#include "support/golden.h"
#include "support/memory_host_fs.h"
#include "support/zip_reader.h"

namespace {

// Counts the openings for reading of each host file.
class CountingHostFs : public MemoryHostFs {
 public:
  using MemoryHostFs::MemoryHostFs;
  int Open(const std::string& path, OpenMode mode, uint32_t perm,
           std::unique_ptr<HostFile>* out) override {
    if (mode == OpenMode::kRead) ++reads[path];
    return MemoryHostFs::Open(path, mode, perm, out);
  }
  std::map<std::string, int> reads;
  // The reads of the board's files, the new-files listing's own pieces aside (the run's
  // own outputs in /run are read back for their archives).
  std::map<std::string, int> BoardReads() const {
    std::map<std::string, int> board;
    for (const auto& [path, count] : reads) {
      if (path.rfind("/c/", 0) == 0 && path.rfind("/c/BBS/LIST/NEWFILES.", 0) != 0) {
        board[path] = count;
      }
    }
    return board;
  }
};

void Append(MemoryHostFs& host, const std::string& path, const std::string& lines) {
  host.PutFile(path, host.GetFile(path).value_or("") + lines);
}

// The fixture BBS on the 3rd of January 2000, with uploads of the last days around the
// boundary of /NEW:7 (12-27-1999), across the turn of the century and with a date that
// does not exist, in directories of each kind.
void LoadBoard(MemoryHostFs& host) {
  PutFixtureBbs(host, FixedClock::EpochOf(1999, 12, 1, 12, 0, 0));
  host.PutFile("/c/BBS/LIST/NEWFILES.VRL", "New files of Harbour Lights BBS\r\n\r\n");
  host.PutFile("/c/BBS/LIST/NEWFILES.END", "\r\nDownload them tonight!\r\n");
  // The maintained DIR file of the main board, and the directory it shares with Amiga.
  Append(host, "/c/BBS/FILES/DIR1",
         "Y2KFIX.ZIP      31337  12-30-99  Repairs two-digit years\r\n"
         "                                 | Tested on the last night of 1999\r\n"
         "OLDIE.ZIP        1200  12-26-99  One day too old\r\n"
         "                                 | not listed with it\r\n");
  Append(host, "/c/BBS/FILES/SHARED",
         "MILLENIA.TXT     1999  12-31-99  Last of the old century\r\n");
  Append(host, "/c/BBS/UPLOADS/MAINUP",
         "NEWYEAR.ZIP      2000  01-01-00  Fireworks for the new year\r\n"
         "EDGE.ZIP          777  12-27-99  On the first day that counts\r\n"
         "BADDAY.ZIP         55  02-30-99  A day that never was\r\n"
         "FUTURE.ZIP         79  05-05-79  Dated 2079\r\n"
         "GONE.ZIP          100  DELETED   Deleted today\r\n");
  // Never listed: the private uploads, and a conference with a listing of its own.
  Append(host, "/c/BBS/UPLOADS/MAINPRV", "SECRET.ZIP        100  01-02-00  Private\r\n");
  Append(host, "/c/BBS/RETRO/RETUP", "RETRO2K.ZIP       100  01-02-00  Own listing only\r\n");
  Append(host, "/c/BBS/AMIGA/AMUP", "AMIGA2K.LHA     88888  01-02-00  Amiga demo for 2000\r\n");
}

std::map<std::string, std::string> Files(MemoryHostFs& host) {
  std::map<std::string, std::string> files;
  for (const std::string& path : host.Entries("/")) {
    if (std::optional<std::string> bytes = host.GetFile(path)) files[path] = *bytes;
  }
  return files;
}

struct Board {
  FixedClock clock{2000, 1, 3, 2, 30, 0};
  CountingHostFs host{clock};
  MessageDisplay display;
  Platform platform{host, clock, display, "/run"};
  Board() { LoadBoard(host); }
};

// Sets the configuration's ALLFILES switch (byte 392).
void SetListings(MemoryHostFs& host, char value) {
  std::string config = *host.GetFile("/run/VORLA.CNF");
  config[392] = value;
  host.PutFile("/run/VORLA.CNF", config);
}

}  // namespace

TEST(NewFilesRunTest, NewFilesListingMatchesGoldenAndLeavesTheRestAsItWas) {
  Board plain, with_new;
  ASSERT_EQ(kExitNormal, RunDriver("", plain.platform));
  ASSERT_EQ(kExitNormal, RunDriver("/NEW:7", with_new.platform));

  std::map<std::string, std::string> expected = Files(plain.host);
  std::map<std::string, std::string> actual = Files(with_new.host);
  ASSERT_EQ(1u, actual.count("/run/NEWFILES.TXT"));
  EXPECT_TRUE(MatchesGolden("conference/new_files/NEWFILES.TXT", actual["/run/NEWFILES.TXT"]));
  actual.erase("/run/NEWFILES.TXT");
  EXPECT_EQ(0u, actual.count("/run/NEWFILES"));  // the body is joined and gone
  for (const auto& [path, bytes] : expected) {
    SCOPED_TRACE(path);
    ASSERT_EQ(1u, actual.count(path));
    EXPECT_TRUE(BytesMatch(bytes, actual[path]));
  }
  EXPECT_EQ(expected.size(), actual.size());
  // The new entries come from reads the run makes anyway.
  EXPECT_EQ(plain.host.BoardReads(), with_new.host.BoardReads());
}

TEST(NewFilesRunTest, TheWebPageListsTheSameEntriesAndTotalsAsNewFilesTxt) {
  Board board;
  // A half-byte size: both lists round it as the listings' pictures do, to the even 2.
  Append(board.host, "/c/BBS/FILES/DIR2",
         "HALF.ZIP          2.5  01-02-00  Half a byte to round\r\n");
  ASSERT_EQ(kExitNormal, RunDriver("/NEW:7 /HTML", board.platform));
  const std::string text = board.host.GetFile("/run/NEWFILES.TXT").value_or("");
  const std::string html = board.host.GetFile("/run/HTML/new.html").value_or("");
  ASSERT_FALSE(text.empty());
  ASSERT_FALSE(html.empty());
  struct Case {
    const char* name;
    bool listed;
  };
  const Case
      kCases[] =
          {
              {"Y2KFIX.ZIP", true},   {"MILLENIA.TXT", true}, {"NEWYEAR.ZIP", true},
              {"EDGE.ZIP", true},     {"AMIGA2K.LHA", true},  {"HALF.ZIP", true},
              {"RETRO2K.ZIP", false},  // a "Y" conference: in its own listing only
              {"SECRET.ZIP", false},  {"OLDIE.ZIP", false},
          };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.listed, text.find(c.name) != std::string::npos);
    EXPECT_EQ(c.listed, html.find(c.name) != std::string::npos);
  }
  // One closing sentence, the same in both.
  const size_t total = text.find(" new files (");
  ASSERT_NE(std::string::npos, total);
  const size_t begin = text.rfind("\r\n ", total) + 3;
  const std::string sentence = text.substr(begin, text.find("\r\n", begin) - begin);
  EXPECT_NE(std::string::npos, sentence.find("uploaded since 12-27-1999")) << sentence;
  EXPECT_NE(std::string::npos, html.find("<p>" + sentence + "</p>")) << sentence;
}

TEST(NewFilesRunTest, SameListingWhenTheListingsAreNotBuilt) {
  // The first night builds the listings. Later runs of the same day do without them: the
  // DIR files are maintained, and those unchanged since their header files were written
  // take their counts from the statistics file. Their new entries are then read by the
  // marker check's open, and those of a changed DIR file by its count: never by an open
  // of their own.
  Board plain, with_new;
  ASSERT_EQ(kExitNormal, RunDriver("/NEW:7", with_new.platform));
  const std::string first = *with_new.host.GetFile("/run/NEWFILES.TXT");
  ASSERT_EQ(kExitNormal, RunDriver("", plain.platform));
  const std::string late = "LATE.ZIP          321  01-03-00  Came in this evening\r\n";
  for (Board* board : {&plain, &with_new}) {
    SetListings(board->host, 'N');
    board->clock.Set(2000, 1, 3, 3, 0, 0);
    ASSERT_EQ(kExitNormal, RunDriver("", board->platform));
    board->clock.Set(2000, 1, 3, 19, 0, 0);
    Append(board->host, "/c/BBS/UPLOADS/MAINUP", late);
    board->host.reads.clear();
  }
  ASSERT_EQ(kExitNormal, RunDriver("", plain.platform));
  ASSERT_EQ(kExitNormal, RunDriver("/NEW:7", with_new.platform));
  EXPECT_EQ(plain.host.BoardReads(), with_new.host.BoardReads());
  std::string second = *with_new.host.GetFile("/run/NEWFILES.TXT");
  const size_t at = second.find(late);
  ASSERT_NE(std::string::npos, at);
  second.erase(at, late.size());
  // Only the late upload and the count line differ.
  const size_t count_line = first.rfind("\r\n\r\n ");
  ASSERT_NE(std::string::npos, count_line);
  EXPECT_TRUE(BytesMatch(first.substr(0, count_line), second.substr(0, count_line)));
}

TEST(NewFilesRunTest, BadNumberOfDaysStopsBeforeAnythingIsWritten) {
  for (const char* tail : {"/NEW:0", "/NEW:1000", "/NEW", "/NEW:seven"}) {
    SCOPED_TRACE(tail);
    Board board;
    const std::map<std::string, std::string> before = Files(board.host);
    EXPECT_EQ(kExitErrorStop, RunDriver(tail, board.platform));
    EXPECT_EQ(before, Files(board.host));
    ASSERT_FALSE(board.display.lines.empty());
    EXPECT_EQ("/NEW needs a number of days from 1 to 999, as in /NEW:7",
              board.display.lines.front());
  }
}

TEST(NewFilesRunTest, ZipArchivesTheListingsMadeAndNothingElse) {
  Board plain, zipped;
  ASSERT_EQ(kExitNormal, RunDriver("/NEW:7", plain.platform));
  ASSERT_EQ(kExitNormal, RunDriver("/NEW:7 /ZIP", zipped.platform));
  std::map<std::string, std::string> expected = Files(plain.host);
  std::map<std::string, std::string> actual = Files(zipped.host);
  const LocalTime now = zipped.clock.Now();
  const DosStamp stamp = DosStampOf(now.year, now.month, now.day, now.hour, now.minute, now.second);
  for (const char* name : {"ALLFILES", "Retro", "NEWFILES"}) {
    SCOPED_TRACE(name);
    const std::string listing = std::string("/run/") + name + ".TXT";
    const std::string archive = std::string("/run/") + name + ".ZIP";
    ASSERT_EQ(1u, actual.count(archive));
    std::string problem;
    const std::optional<ZipArchiveFields> zip = ReadZip(actual[archive], &problem);
    ASSERT_TRUE(zip) << problem;
    EXPECT_EQ(std::string(name) + ".TXT", zip->central.name);
    EXPECT_TRUE(BytesMatch(expected[listing], zip->member));
    EXPECT_EQ(stamp.date, zip->local.date);
    EXPECT_EQ(stamp.time, zip->local.time);
    actual.erase(archive);
  }
  EXPECT_EQ(expected, actual);
  EXPECT_EQ(plain.host.BoardReads(), zipped.host.BoardReads());
}

TEST(NewFilesRunTest, AnArchiveWhoseListingWasNotMadeIsLeftAlone) {
  Board board;
  ASSERT_EQ(kExitNormal, RunDriver("/NEW:7 /ZIP", board.platform));
  const std::map<std::string, std::string> first = Files(board.host);
  SetListings(board.host, 'N');
  board.clock.Set(2000, 1, 3, 19, 0, 0);
  ASSERT_EQ(kExitNormal, RunDriver("/ZIP", board.platform));
  std::map<std::string, std::string> second = Files(board.host);
  for (const char* path : {"/run/ALLFILES.TXT", "/run/ALLFILES.ZIP", "/run/Retro.TXT",
                           "/run/Retro.ZIP", "/run/NEWFILES.TXT", "/run/NEWFILES.ZIP"}) {
    SCOPED_TRACE(path);
    ASSERT_EQ(1u, second.count(path));
    EXPECT_EQ(first.at(path), second[path]);
  }
  // A new-files listing made on a day without the other listings gets its archive alone.
  board.clock.Set(2000, 1, 4, 2, 30, 0);
  ASSERT_EQ(kExitNormal, RunDriver("/NEW:7 /ZIP", board.platform));
  const std::map<std::string, std::string> third = Files(board.host);
  EXPECT_EQ(first.at("/run/ALLFILES.ZIP"), third.at("/run/ALLFILES.ZIP"));
  std::string problem;
  const std::optional<ZipArchiveFields> zip = ReadZip(third.at("/run/NEWFILES.ZIP"), &problem);
  ASSERT_TRUE(zip) << problem;
  EXPECT_EQ(third.at("/run/NEWFILES.TXT"), zip->member);
  EXPECT_NE(first.at("/run/NEWFILES.TXT"), third.at("/run/NEWFILES.TXT"));
}
