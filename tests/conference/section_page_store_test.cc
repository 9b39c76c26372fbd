// The store of section pages: what it reads back, and whole runs over the fixture BBS that
// show a steady run planning its listings without reading its DIR files, and a store that
// lies costing no byte of a listing.
#include "conference/section_page_store.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/config_record.h"
#include "conference/fixture_bbs.h"
#include "dos/dos_fs.h"
#include "run/run_driver.h"
#include "support/displays.h"
#include "support/faulty_host_fs.h"
#include "support/fixed_clock.h"
#include "support/memory_host_fs.h"

namespace {

const int64_t kFixtureTime = FixedClock::EpochOf(2026, 3, 1, 12, 0, 0);

TEST(SectionPageStoreTest, ReadsBackOnlyAStoreThatIsWhole) {
  HostStat file;
  file.device = 1;
  file.inode = 7;
  file.size = 2445;
  file.changed_ns = 20;
  const std::string kGood = "VORLA section pages 1\r\n1 7 2445 20 3\r\n1 8 51 2 1\r\n";
  const struct {
    const char* name;
    std::optional<std::string> bytes;
    std::optional<int64_t> pages;
  } kCases[] = {
      {"whole", kGood, 3},
      {"missing", std::nullopt, std::nullopt},
      {"another first line", "VORLA section pages 2\r\n1 7 2445 20 3\r\n", std::nullopt},
      {"a field short", kGood + "1 9 51 2\r\n", std::nullopt},
      {"a field more", kGood + "1 9 51 2 1 1\r\n", std::nullopt},
      {"not a number", kGood + "1 9 5x1 2 1\r\n", std::nullopt},
      {"no pages", kGood + "1 9 51 2 0\r\n", std::nullopt},
      {"cut short", kGood.substr(0, kGood.size() - 8), std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    FixedClock clock(2026, 3, 14, 2, 30, 0);
    MemoryHostFs host(clock);
    host.PutDir("/run");
    if (c.bytes) host.PutFile("/run/VORLA.PGS", *c.bytes);
    DosFs fs(host, clock, DriveMap{}, "/run");
    SectionPageStore store;
    store.Load(fs);
    EXPECT_EQ(c.pages, store.Find(file));
    HostStat changed = file;
    ++changed.changed_ns;
    EXPECT_EQ(std::nullopt, store.Find(changed));
  }
}

TEST(SectionPageStoreTest, EachConfigurationKeepsItsOwnStore) {
  FixedClock clock(2026, 3, 14, 2, 30, 0);
  MemoryHostFs host(clock);
  host.PutDir("/run");
  DosFs fs(host, clock, DriveMap{}, "/run");
  HostStat file;
  file.inode = 7;
  for (const int config : {0, 3}) {
    SectionPageStore store(config);
    store.Note(file, 2 + config);
    store.Save(fs);
  }
  EXPECT_EQ("VORLA section pages 1\r\n0 7 0 0 2\r\n", host.GetFile("/run/VORLA.PGS"));
  EXPECT_EQ("VORLA section pages 1\r\n0 7 0 0 5\r\n", host.GetFile("/run/VORLA3.PGS"));
  SectionPageStore again(3);
  again.Load(fs);
  EXPECT_EQ(5, again.Find(file));
}

struct Board {
  Board() : clock(2026, 3, 14, 2, 30, 0), host(clock) { PutFixtureBbs(host, kFixtureTime); }
  // Runs, and returns how often each file was opened.
  std::map<std::string, int> Run() {
    std::map<std::string, int> opens;
    watched.SetHook([&](HostOp op, const std::string& path) {
      if (op == HostOp::kOpen) ++opens[path];
    });
    MessageDisplay display;
    Platform platform{watched, clock, display, "/run"};
    EXPECT_EQ(kExitNormal, RunDriver("", platform));
    return opens;
  }
  std::map<std::string, std::string> Listings() {
    std::map<std::string, std::string> listings;
    for (const std::string& path : host.Entries("/run")) {
      if (path.ends_with(".TXT")) listings[path] = host.GetFile(path).value_or("");
    }
    return listings;
  }
  FixedClock clock;
  MemoryHostFs host;
  FaultyHostFs watched{host};
};

// The DIR files of the listed directories of the fixture BBS.
const std::vector<std::string> kDirFiles = {
    "/c/BBS/FILES/DIR1",   "/c/BBS/FILES/DIR2",    "/c/BBS/FILES/SHARED", "/c/BBS/FILES/DIR5",
    "/c/BBS/AMIGA/AMDIR1", "/c/BBS/RETRO/RETDIR1", "/c/BBS/RETRO/RETDIR2"};

TEST(SectionPageStoreRunTest, ASteadyRunPlansItsListingsWithoutReadingItsDirFiles) {
  Board board;
  board.Run();
  board.clock.Set(2026, 3, 15, 2, 30, 0);
  board.Run();  // the DIR files are in their maintained form from here on
  board.clock.Set(2026, 3, 16, 2, 30, 0);
  board.host.Remove("/run/VORLA.PGS");
  std::map<std::string, int> without_store = board.Run();
  const std::map<std::string, std::string> listings = board.Listings();
  std::map<std::string, int> with_store = board.Run();  // the same minute, nothing changed
  for (const std::string& dir_file : kDirFiles) {
    SCOPED_TRACE(dir_file);
    EXPECT_EQ(without_store[dir_file] - 1, with_store[dir_file]);
  }
  EXPECT_EQ(listings, board.Listings());
}

TEST(SectionPageStoreRunTest, AStoreThatLiesCostsNoByteOfAListing) {
  Board board;
  board.Run();
  board.clock.Set(2026, 3, 15, 2, 30, 0);
  board.Run();
  board.clock.Set(2026, 3, 16, 2, 30, 0);
  board.host.Remove("/run/VORLA.PGS");
  std::map<std::string, int> read = board.Run();
  const std::map<std::string, std::string> listings = board.Listings();
  // Every count of the store made far too large, under the files' true identities.
  std::string store = *board.host.GetFile("/run/VORLA.PGS");
  for (size_t end = store.find("\r\n"); (end = store.find("\r\n", end + 2)) != std::string::npos;) {
    const size_t space = store.rfind(' ', end);
    store.replace(space + 1, end - space - 1, "999");
    end = space + 4;
  }
  ASSERT_NE(std::string::npos, store.find(" 999\r\n"));
  board.host.PutFile("/run/VORLA.PGS", store);
  std::map<std::string, int> believed = board.Run();
  EXPECT_EQ(read["/c/BBS/FILES/DIR1"] - 1, believed["/c/BBS/FILES/DIR1"]);  // taken from the store
  EXPECT_EQ(listings, board.Listings());
}

TEST(ListingPlanRunTest, AFirstRunOpensNoDirFileMoreOftenForItsListings) {
  // The plan reads each listed DIR file whole, and takes its status counts in that read:
  // the directory pass, which has no statistics to take them from on a first run, then
  // needs no read of its own for them.
  Board with_listings, without;
  std::string config = *without.host.GetFile("/run/VORLA.CNF");
  config[config_field::kAllFilesEnabled] = 'N';
  without.host.PutFile("/run/VORLA.CNF", config);
  std::map<std::string, int> planned = with_listings.Run();
  std::map<std::string, int> unplanned = without.Run();
  ASSERT_EQ(0u, without.Listings().count("/run/ALLFILES.TXT"));
  for (const std::string& dir_file : kDirFiles) {
    SCOPED_TRACE(dir_file);
    EXPECT_EQ(unplanned[dir_file], planned[dir_file]);
  }
}

}  // namespace
