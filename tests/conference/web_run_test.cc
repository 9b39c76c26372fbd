// Whole runs with /HTML over the fixture BBS (fixture_bbs.h), in process over the in-memory
// host: the web pages are compared byte for byte with tests/golden/web/, and every other
// file with that of the same run without /HTML.
#include <gtest/gtest.h>

#include <map>

#include "base/config_record.h"
#include "base/picture.h"
#include "conference/fixture_board.h"
#include "support/golden.h"

namespace {

constexpr char kWebFolder[] = "/run/HTML/";

using Board = FixtureBoard;

// Searching backwards from position 0 can match only at the start, so this is a prefix test; the
// constant's closing slash keeps out a sibling such as /run/HTML2.
bool InWebFolder(const std::string& path) { return path.rfind(kWebFolder, 0) == 0; }

// Two boards built alike run once each, one with the switch. What the web run left outside its
// folder is gathered in `others` and must equal the plain run's files as a whole map, so a file
// missing, added or changed fails the test.
TEST(WebRunTest, ThePagesMatchTheGoldenFilesAndTheRunWritesNothingElseNew) {
  Board plain, web;
  ASSERT_EQ(kExitNormal, plain.Run(""));
  ASSERT_EQ(kExitNormal, web.Run("/HTML"));
  const std::map<std::string, std::string> without = plain.Files();
  const std::map<std::string, std::string> with = web.Files();

  std::map<std::string, std::string> others;
  int pages = 0;
  for (const auto& [path, bytes] : with) {
    if (!InWebFolder(path)) {
      others[path] = bytes;
      continue;
    }
    SCOPED_TRACE(path);
    // sizeof counts the terminating NUL too, so one less is the folder's length: 10, which turns
    // /run/HTML/index.html into index.html.
    const std::string name = path.substr(sizeof kWebFolder - 1);
    // The length is tested first because size() is unsigned: for a shorter name the subtraction
    // would wrap and substr would throw.
    if (name.size() > 4 && name.substr(name.size() - 4) == ".TXT") {
      // A listing the run made, offered for download as it is.
      EXPECT_EQ(with.at("/run/" + name), bytes);
      continue;
    }
    ++pages;
    EXPECT_TRUE(MatchesGolden("web/" + name, bytes));
  }
  // Index, style sheet, search page and index, and the listed directories of the main
  // board, Amiga and Retro.
  EXPECT_EQ(4 + 5 + 2 + 3, pages);
  // The loop checks only the copies it meets and leaves them out of `pages`, so a run that copied
  // no listing would pass it; these two lines require the copies.
  EXPECT_TRUE(web.host.Exists("/run/HTML/ALLFILES.TXT"));
  EXPECT_TRUE(web.host.Exists("/run/HTML/Retro.TXT"));
  EXPECT_EQ(without, others);
  EXPECT_FALSE(plain.host.Exists("/run/HTML"));
}

TEST(WebRunTest, TheIndexOffersEveryListingAndArchiveTheRunMade) {
  Board board;
  ASSERT_EQ(kExitNormal, board.Run("/HTML /NEW:7 /ZIP"));
  const std::string index = board.File("/run/HTML/index.html");
  for (const char* name :
       {"Retro.TXT", "Retro.ZIP", "ALLFILES.TXT", "ALLFILES.ZIP", "NEWFILES.TXT", "NEWFILES.ZIP"}) {
    SCOPED_TRACE(name);
    const std::string copy = board.File(std::string("/run/HTML/") + name);
    EXPECT_EQ(board.File(std::string("/run/") + name), copy);
    // The size shown must be that of the copy in the web folder, so an index written with another
    // length fails here.
    EXPECT_NE(std::string::npos,
              index.find("<li><a href=\"" + std::string(name) + "\">" + name + "</a> (" +
                         GroupedDigits(static_cast<int64_t>(copy.size())) + " bytes)</li>"));
  }
  // A night without listings offers none.
  std::string record = board.File("/run/VORLA.CNF");
  // Overwrites one byte in place, which keeps the record's length and the offsets of its other
  // fields.
  record[config_field::kAllFilesDay] = '4';
  board.host.PutFile("/run/VORLA.CNF", record);
  board.clock.Set(2026, 3, 15, 2, 30, 0);
  ASSERT_EQ(kExitNormal, board.Run("/HTML"));
  EXPECT_EQ(std::string::npos, board.File("/run/HTML/index.html").find("Listings to download"));
}

TEST(WebRunTest, ThePagesAddNoOpeningOfADirFile) {
  // Opens of the DIR files of the listed directories, in a first and a steady run.
  const std::vector<std::string> kDirFiles = {
      "/c/BBS/FILES/DIR1",   "/c/BBS/FILES/DIR2",    "/c/BBS/FILES/SHARED", "/c/BBS/FILES/DIR5",
      "/c/BBS/AMIGA/AMDIR1", "/c/BBS/RETRO/RETDIR1", "/c/BBS/RETRO/RETDIR2"};
  const std::vector<int> plain = OpenCounts("", kDirFiles);
  EXPECT_EQ(plain, OpenCounts("/HTML", kDirFiles));
  // Counts that were all zero would be equal as well; this shows that opens were really counted.
  EXPECT_GT(plain[0], 0);
}

TEST(WebRunTest, ALaterRunRemovesThePagesOfDirectoriesThatAreGone) {
  Board board;
  ASSERT_EQ(kExitNormal, board.Run("/HTML"));
  // Without this page in the first run, its absence after the second would prove nothing.
  ASSERT_TRUE(board.host.GetFile("/run/HTML/c3-d2.html"));
  board.host.PutFile("/run/HTML/notes.txt", "the sysop's own");
  board.host.PutFile("/run/CONF.VRL", "YNXNX");  // Retro no longer selected
  board.clock.Set(2026, 3, 15, 2, 30, 0);
  ASSERT_EQ(kExitNormal, board.Run("/HTML"));

  EXPECT_FALSE(board.host.Exists("/run/HTML/c3-d1.html"));
  EXPECT_FALSE(board.host.Exists("/run/HTML/c3-d2.html"));
  EXPECT_FALSE(board.host.Exists("/run/HTML/c3-d1000.html"));
  EXPECT_TRUE(board.host.Exists("/run/HTML/c0-d1.html"));
  // Removal has to pick out the run's own pages: emptying the whole folder would take this file
  // too.
  EXPECT_EQ("the sysop's own", board.host.GetFile("/run/HTML/notes.txt").value_or(""));
  const std::string index = board.host.GetFile("/run/HTML/index.html").value_or("");
  // The second run's time shows that the index was written again; an empty or missing one would
  // also lack "Retro" and pass the next check.
  EXPECT_NE(std::string::npos, index.find("03-15-2026 at 02:30:00"));
  EXPECT_EQ(std::string::npos, index.find("Retro"));
}

// The page is made even when it has nothing to list: seven days back from 03-14-2026 is
// 03-07-2026, the date in its text. The next run, without /NEW, must remove the page the first one
// left and drop its link.
TEST(WebRunTest, NewFilesGetAPageOfTheirOwnOnlyWhenAskedFor) {
  Board board;
  ASSERT_EQ(kExitNormal, board.Run("/HTML /NEW:7"));
  const std::string new_files = board.host.GetFile("/run/HTML/new.html").value_or("");
  EXPECT_NE(std::string::npos,
            new_files.find("<p>No new files uploaded since 03-07-2026, the last 7 days.</p>"));
  EXPECT_NE(std::string::npos,
            board.host.GetFile("/run/HTML/index.html").value_or("").find("href=\"new.html\""));

  board.clock.Set(2026, 3, 15, 2, 30, 0);
  ASSERT_EQ(kExitNormal, board.Run("/HTML"));
  EXPECT_FALSE(board.host.Exists("/run/HTML/new.html"));
  EXPECT_EQ(std::string::npos,
            board.host.GetFile("/run/HTML/index.html").value_or("").find("new.html"));
}

TEST(WebRunTest, AWebFolderThatCannotBeMadeStopsTheRunBeforeItStarts) {
  Board board;
  // Taken before the run, so that any file it made or changed before stopping shows as a
  // difference between the two maps.
  const std::map<std::string, std::string> before = board.Files();
  EXPECT_EQ(kExitErrorStop, board.Run("/HTML:C:\\NO\\SUCH\\WEB"));
  EXPECT_EQ(before, board.Files());
  ASSERT_FALSE(board.display.lines.empty());
  EXPECT_EQ("Unable to create the web folder C:\\NO\\SUCH\\WEB", board.display.lines[0]);
}

}  // namespace
