// Whole runs with /JSON and /DUPES over the fixture BBS (fixture_bbs.h) with a few more
// entries, in process over the in-memory host: files.json, DUPES.TXT and dupes.html are
// compared byte for byte with tests/golden/catalogue/, and every other file with that of
// the same run without the new words.
#include <gtest/gtest.h>

#include <map>

#include "base/config_record.h"
#include "conference/catalogue_pass.h"
#include "conference/fixture_board.h"
#include "support/golden.h"

namespace {

// Names listed twice: RULES.TXT in the DIR file two conferences share and again in Amiga
// Demos; PKZ204G.EXE in General Utilities and Retro's uploads; TETRIS.ZIP twice in Games and
// Puzzles and once in Retro Manuals; FIXES.ZIP in the main board's uploads and its private
// uploads, which no catalogue shows.
void AddDuplicates(MemoryHostFs& host) {
  const auto add = [&](const std::string& path, const std::string& lines) {
    host.PutFile(path, host.GetFile(path).value_or("") + lines, kFixtureTime);
  };
  add("/c/BBS/AMIGA/AMDIR1", "rules.txt        1500  01-01-93  House rules, the Amiga copy\r\n");
  add("/c/BBS/RETRO/RETUP",
      "PKZ204G.EXE    202574  02-01-93  \"Archiver\" <2.04g> & C:\\DOS\\PKZIP\r\n");
  add("/c/BBS/FILES/DIR2", "TETRIS.ZIP      45120  DELETED   Falling blocks, again\r\n");
  add("/c/BBS/RETRO/RETDIR2",
      "tetris.zip      45120  03-05-91  Falling @X0Eblocks@X07 v1\r\n"
      "                                 (one more line)\r\n");
  add("/c/BBS/UPLOADS/MAINPRV", "FIXES.ZIP        2048  03-11-93  Patches\r\n");
}

// The fixture board with the names above.
struct Board : FixtureBoard {
  Board() : FixtureBoard(AddDuplicates) {}
};

TEST(CatalogueRunTest, TheCataloguesMatchTheGoldenFiles) {
  Board text;
  ASSERT_EQ(kExitNormal, text.Run("/JSON /DUPES"));
  EXPECT_TRUE(MatchesGolden("catalogue/files.json", text.File("/run/files.json")));
  EXPECT_TRUE(MatchesGolden("catalogue/DUPES.TXT", text.File("/run/DUPES.TXT")));

  // With the web pages files.json goes with them, the same bytes, and dupes.html too.
  Board web;
  ASSERT_EQ(kExitNormal, web.Run("/HTML /JSON /DUPES"));
  EXPECT_EQ(text.File("/run/files.json"), web.File("/run/HTML/files.json"));
  EXPECT_FALSE(web.host.Exists("/run/files.json"));
  EXPECT_EQ(text.File("/run/DUPES.TXT"), web.File("/run/DUPES.TXT"));
  EXPECT_TRUE(MatchesGolden("catalogue/dupes.html", web.File("/run/HTML/dupes.html")));
  EXPECT_NE(
      std::string::npos,
      web.File("/run/HTML/index.html").find("<p><a href=\"dupes.html\">Duplicate files</a></p>"));
  EXPECT_NE(std::string::npos,
            web.File("/run/HTML/search-index.js")
                .find("[\"PKZ204G.EXE\",202574,\"1993-02-01\",9,"
                      "\"\\\"Archiver\\\" \\u003c2.04g> & C:\\\\DOS\\\\PKZIP\"]"));
}

TEST(CatalogueRunTest, TheNewWordsChangeNoOtherOutput) {
  const std::string kNewFiles[] = {"/run/files.json", "/run/DUPES.TXT", "/run/HTML/files.json",
                                   "/run/HTML/dupes.html"};
  const std::string kDupesLink = "<p><a href=\"dupes.html\">Duplicate files</a></p>\n";
  for (const std::string tail : {"", "/HTML /NEW:7 /ZIP"}) {
    SCOPED_TRACE(tail);
    Board plain, catalogued;
    ASSERT_EQ(kExitNormal, plain.Run(tail));
    ASSERT_EQ(kExitNormal, catalogued.Run(tail + " /JSON /DUPES"));
    std::map<std::string, std::string> with = catalogued.Files();
    int made = 0;
    for (const std::string& path : kNewFiles) made += static_cast<int>(with.erase(path));
    EXPECT_EQ(tail.empty() ? 2 : 3, made);
    // The index links the duplicates page; nothing else on it changes.
    if (auto index = with.find("/run/HTML/index.html"); index != with.end()) {
      const size_t link = index->second.find(kDupesLink);
      ASSERT_NE(std::string::npos, link);
      index->second.erase(link, kDupesLink.size());
    }
    EXPECT_EQ(plain.Files(), with);
  }
}

TEST(CatalogueRunTest, TheCataloguesAddNoOpeningOfADirFile) {
  const std::vector<std::string> kDirFiles = {
      "/c/BBS/FILES/DIR1",    "/c/BBS/FILES/DIR2",   "/c/BBS/FILES/SHARED",
      "/c/BBS/FILES/DIR5",    "/c/BBS/AMIGA/AMDIR1", "/c/BBS/RETRO/RETDIR1",
      "/c/BBS/RETRO/RETDIR2", "/c/BBS/RETRO/RETUP",  "/c/BBS/UPLOADS/MAINUP"};
  const std::vector<int> plain = OpenCounts("", kDirFiles, AddDuplicates);
  EXPECT_EQ(plain, OpenCounts("/JSON /DUPES", kDirFiles, AddDuplicates));
  EXPECT_EQ(plain, OpenCounts("/HTML /JSON /DUPES", kDirFiles, AddDuplicates));
  EXPECT_GT(plain[0], 0);
}

TEST(CatalogueRunTest, OnANightWithoutListingsTheCatalogueIsTheSame) {
  Board listings, none;
  ASSERT_EQ(kExitNormal, listings.Run("/JSON /DUPES"));
  // The configured day: Wednesday, and the run on a Saturday.
  std::string record = none.File("/run/VORLA.CNF");
  record[config_field::kAllFilesDay] = '4';
  none.host.PutFile("/run/VORLA.CNF", record);
  ASSERT_EQ(kExitNormal, none.Run("/JSON /DUPES"));
  EXPECT_FALSE(none.host.Exists("/run/ALLFILES.TXT"));
  EXPECT_EQ(listings.File("/run/files.json"), none.File("/run/files.json"));
  EXPECT_EQ(listings.File("/run/DUPES.TXT"), none.File("/run/DUPES.TXT"));
}

TEST(CatalogueRunTest, TheCatalogueGoesWhereItIsTold) {
  struct Case {
    const char* tail;
    const char* catalogue;
  };
  const Case kCases[] = {
      {"/JSON", "/run/files.json"},
      {"/JSON:C:\\PUB", "/c/PUB/files.json"},  // the folder is made
      {"/HTML:C:\\WEB /JSON", "/c/WEB/files.json"},
      {"/JSON: OUT  /HTML", "/run/OUT/files.json"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.tail);
    Board board;
    ASSERT_EQ(kExitNormal, board.Run(c.tail));
    EXPECT_EQ(0u, board.File(c.catalogue)
                      .find("{\"board\":{\"name\":\"Harbour Lights BBS\","
                            "\"updated\":\"2026-03-14T02:30:00+00:00\"}"));
  }

  Board board;
  const std::map<std::string, std::string> before = board.Files();
  EXPECT_EQ(kExitErrorStop, board.Run("/JSON:C:\\NO\\SUCH\\PLACE /DUPES"));
  EXPECT_EQ(before, board.Files());
  ASSERT_FALSE(board.display.lines.empty());
  EXPECT_EQ("Unable to create the catalogue folder C:\\NO\\SUCH\\PLACE", board.display.lines[0]);
  // Standard error says where and why, as for every stop.
  ASSERT_EQ(1u, board.errors.size());
  EXPECT_EQ(0u, board.errors[0].find("vorla: Unable to create the catalogue folder "
                                     "C:\\NO\\SUCH\\PLACE"));
  EXPECT_TRUE(board.errors[0].ends_with(": it is missing and cannot be made")) << board.errors[0];
}

// The catalogue's time carries the clock's offset from UTC, a day boundary and a year's
// end between local time and UTC included.
TEST(CatalogueTimeTest, TheOffsetFromUtcIsTheClocksLocalTimeLessItsUtcTime) {
  class ZoneClock : public FixedClock {
   public:
    ZoneClock(int offset_minutes, int year, int month, int day, int hour, int minute)
        : FixedClock(year, month, day, hour, minute, 0), offset_(offset_minutes * 60) {}
    LocalTime Now() override { return ToLocal(NowEpoch() + offset_); }

   private:
    int64_t offset_;
  };
  const struct {
    int offset;
    int year, month, day, hour, minute;  // UTC
  } kCases[] = {{0, 2026, 3, 14, 2, 30},    {60, 2026, 3, 14, 23, 30}, {-330, 2026, 3, 14, 2, 0},
                {345, 2026, 12, 31, 20, 0}, {-600, 2027, 1, 1, 5, 0},  {840, 2024, 2, 28, 12, 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset);
    ZoneClock clock(c.offset, c.year, c.month, c.day, c.hour, c.minute);
    EXPECT_EQ(c.offset, UtcOffsetMinutes(clock));
  }
}

}  // namespace
