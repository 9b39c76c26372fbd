/*
 * Checks how conference listings are named, opened, paged and joined into one text. The tests
 * drive a RunState through OpenListingFiles, text into the listing body, and HandOverPages, and
 * drop the listing before the next open or the join. Pages of "X" conferences run on through
 * AllFilesPage, so the handover has to come before the next conference is opened. The joined
 * result is read back from the host and compared whole.
 */
#include "conference/listing_files.h"

#include <gtest/gtest.h>

#include "conference/conference_test_tree.h"
#include "report/listing_index.h"

namespace {

// In these cases each path separator, colon or control character becomes one underscore while dots
// stay, so the result cannot lead into another folder.
TEST(ListingStemTest, NamesStayFileNamesInTheCurrentFolder) {
  struct Case {
    std::string name, stem;
  };
  const Case kCases[] = {
      {"Retro", "Retro"},
      {"Main Board", "Main Board"},
      {"..\\..\\ETC", ".._.._ETC"},
      {"C:EVIL", "C_EVIL"},
      {"A/B", "A_B"},
      {std::string("A\x01", 2), "A_"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.stem);
    EXPECT_EQ(c.stem, ListingStem(c.name));
  }
}

TEST(ListingFilesTest, AllFilesIndexHeadThenSeparatorsAndPagesRunOn) {
  TestTree tree;
  RunState& run = tree.run;
  run.settings.build_listings = true;
  const struct {
    int conf_index;
    const char* name;
    int64_t pages;
  } kConferences[] = {{1, "Main Board", 3}, {3, "Amiga", 2}, {4, "Atari", 0}};
  std::vector<int64_t> first_pages;
  // ListingPage holds the pages already used, hence the + 1 below: 3 pages make Amiga start at 4,
  // and its 2 make Atari start at 6.
  for (const auto& c : kConferences) {
    run.ConfIndex = c.conf_index;
    run.ConfName = c.name;
    run.ConfSelector = 'X';
    OpenListingFiles(run);
    first_pages.push_back(run.ListingPage + 1);
    run.listing->body().Line(c.name);
    run.ListingPage += c.pages;
    HandOverPages(run);
    EXPECT_EQ(0, run.ListingPage);
    run.listing = nullptr;
  }
  EXPECT_EQ((std::vector<int64_t>{1, 4, 6}), first_pages);
  EXPECT_FALSE(tree.host.Exists("/run/ALLFILES.TXT")) << "published only when finished";
  // Nothing planned: the index the conferences wrote goes in front of their bodies.
  EXPECT_FALSE(AllFilesListing(run).Finish("NO.END"));
  // The first conference gets no separator in the index; the two later ones get one each.
  StringSink expected;
  WriteAllFilesIndexHead(expected);
  WriteConferenceSeparator(expected, "Amiga");
  WriteConferenceSeparator(expected, "Atari");
  EXPECT_EQ(expected.text() + "Main Board\r\nAmiga\r\nAtari\r\n",
            tree.host.GetFile("/run/ALLFILES.TXT").value_or(""));
  for (const char* never : {"/run/ALLFILES", "/run/TEMP.NDX"}) {
    EXPECT_FALSE(tree.host.Exists(never)) << never;
  }
}

TEST(ListingFilesTest, OwnListingStartsAtPageOneAndIsJoinedInOrder) {
  TestTree tree;
  RunState& run = tree.run;
  run.settings.build_listings = true;
  run.settings.listing_folder = "C:\\LIST\\";
  run.ConfIndex = 4;
  run.ConfName = "Retro";
  run.ConfSelector = 'Y';
  run.AllFilesPage = 7;
  StringSink index;
  WriteOwnIndexHead(index);
  run.PlannedOwnIndexes[4] = index.text();
  tree.host.PutFile("/c/LIST/Retro.VRL", "HEAD\r\n");  // no trailer piece: adds nothing
  // Old text under the working names would show up in the exact comparison below if it were kept
  // or appended to.
  for (const char* leftover : {"/run/Retro", "/run/Retro.NDX", "/run/VORLA$$$.TMP"}) {
    tree.host.PutFile(leftover, "left by another version's join");
  }
  OpenListingFiles(run);
  EXPECT_EQ(0, run.ListingPage);
  run.listing->body().Append("BODY\r\n");
  run.listing = nullptr;
  HandOverPages(run);
  EXPECT_EQ(7, run.AllFilesPage);  // only "X" conferences hand their pages on

  JoinConferenceListing(run);
  EXPECT_EQ("HEAD\r\n" + index.text() + "BODY\r\n",
            tree.host.GetFile("/run/Retro.TXT").value_or(""));
  for (const char* gone : {"/run/Retro", "/run/Retro.NDX", "/run/VORLA$$$.TMP"}) {
    EXPECT_FALSE(tree.host.Exists(gone)) << gone;
  }
  std::string status;
  // Screen cells count from 0, so this is row 15, columns 25 to 61: 19 characters of message and
  // 18 blanks fill the 37 cells.
  for (int col = 25; col < 25 + 37; ++col) {
    status.push_back(static_cast<char>(tree.console.cells()[14][col - 1].ch));
  }
  EXPECT_EQ("Preparing Retro.TXT" + std::string(18, ' '), status);  // 23 - 5 blanks
}

TEST(ListingFilesTest, NothingIsOpenedWhenListingsAreNotBuilt) {
  TestTree tree;
  tree.run.settings.build_listings = false;
  tree.run.ConfSelector = 'X';
  tree.run.ConfIndex = 1;
  OpenListingFiles(tree.run);
  EXPECT_EQ(nullptr, tree.run.listing);
  EXPECT_EQ(nullptr, tree.run.all_files_listing);
  EXPECT_TRUE(tree.host.Entries("/run").empty());
}

}  // namespace
