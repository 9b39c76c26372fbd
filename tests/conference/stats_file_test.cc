/*
 * Checks the statistics file that keeps the counters of each directory as fixed 18-byte records,
 * and the choice between those stored counts and a new count. Counters are encoded to a record,
 * placed by directory number, read back and decoded, and a record that is short or out of range
 * must leave the caller's figures alone. CheckCountSource then compares file times to decide
 * whether the stored figures may be used at all.
 */
#include "conference/stats_file.h"

#include <gtest/gtest.h>

#include "conference/conference_test_tree.h"

namespace {

// Arguments run online, deleted, off-line, the order of slots 1 to 3 in the arrays. The record on
// disk puts off-line before deleted, so distinct values are needed to notice a swap.
DirCounters Counters(int64_t on_b, int64_t del_b, int64_t off_b, int64_t on_f, int64_t del_f,
                     int64_t off_f) {
  DirCounters c;
  c.DirBytes = {0, on_b, del_b, off_b, 0};
  c.DirFiles = {0, on_f, del_f, off_f, 0};
  return c;
}

TEST(DirStatsRecordTest, FieldsAreLittleEndianInListingOrder) {
  // The record is three 4-byte sums followed by three 2-byte counts, 18 bytes. The explicit length
  // of the expected string is needed because its zero bytes would otherwise end it early.
  const std::string record = EncodeDirStats(Counters(0x01020304, 7, 0x0A0B, 5, 1, 0x0102));
  const std::string expected(
      "\x04\x03\x02\x01"  // online bytes
      "\x0B\x0A\x00\x00"  // off-line bytes
      "\x07\x00\x00\x00"  // deleted bytes
      "\x05\x00"          // online files
      "\x02\x01"          // off-line files
      "\x01\x00",         // deleted files
      18);
  EXPECT_EQ(expected, record);
  // The offset is (directory number + 1) * 18, so directory 1 starts at 36 and directory 999 at
  // 18000.
  EXPECT_EQ(36u, DirStatsOffset(1));       // record 3
  EXPECT_EQ(18000u, DirStatsOffset(999));  // record 1001
}

TEST(DirStatsRecordTest, FiguresThatDoNotFitAreStoredAsMinusOneAndNeverTakenOver) {
  struct Case {
    const char* label;
    DirCounters counters;
    bool usable;
  };
  // The limits are those of signed 32-bit byte sums and signed 16-bit file counts; one figure
  // beyond them, or below zero, makes the whole record unusable.
  const Case kCases[] = {
      {"largest that fit", Counters(2147483647, 0, 0, 32767, 0, 0), true},
      {"too many files", Counters(10, 0, 0, 32768, 0, 0), false},
      {"too many bytes", Counters(2147483648LL, 0, 0, 1, 0, 0), false},
      {"too many deleted files", Counters(0, 0, 0, 0, 40000, 0), false},
      {"negative byte sum", Counters(0, 0, -5, 0, 0, 1), false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    // Starting from nines makes a partly decoded record visible, since a refused one must not
    // change the caller's sums.
    DirCounters loaded = Counters(9, 9, 9, 9, 9, 9);
    const bool used = DecodeDirStats(EncodeDirStats(c.counters), &loaded);
    EXPECT_EQ(c.usable, used);
    if (used) {
      EXPECT_EQ(c.counters.DirBytes, loaded.DirBytes);
      EXPECT_EQ(c.counters.DirFiles, loaded.DirFiles);
    } else {
      EXPECT_EQ(Counters(9, 9, 9, 9, 9, 9).DirBytes, loaded.DirBytes);  // untouched
    }
  }
  DirCounters loaded;
  // One byte short of a full record is refused.
  EXPECT_FALSE(DecodeDirStats(std::string(17, '\0'), &loaded));
}

TEST(StatsFileTest, NameIsFolderIndexAndDat) {
  Settings settings;
  settings.stats_folder = "C:\\BBS\\STATS\\";
  EXPECT_EQ("C:\\BBS\\STATS\\1.DAT", StatsFileName(settings, 1));
  EXPECT_EQ("C:\\BBS\\STATS\\12.DAT", StatsFileName(settings, 12));
  settings.stats_folder = "";
  EXPECT_EQ("6.DAT", StatsFileName(settings, 6));
}

TEST(StatsFileTest, StoresAtDirNumberPlusTwoAndLoadsBack) {
  TestTree tree;
  tree.host.PutDir("/c/S");
  std::unique_ptr<RandomFile> file = tree.fs.OpenRandom("C:\\S\\1.DAT", DosFs::Access::kReadWrite);
  DirCounters stored = Counters(1500, 20, 300, 3, 1, 2);
  // The second argument gives the direction: 0 writes the counters, 1 reads them. Directory 2 goes
  // to record 4, bytes 54 to 71, which makes the file 72 bytes long.
  ASSERT_TRUE(TransferDirStats(*file, 0, 2, &stored));
  EXPECT_EQ(4u * 18, file->Length());  // records 1-3 left as a gap, record 4 written

  DirCounters loaded;
  ASSERT_TRUE(TransferDirStats(*file, 1, 2, &loaded));
  EXPECT_EQ(stored.DirBytes, loaded.DirBytes);
  EXPECT_EQ(stored.DirFiles, loaded.DirFiles);

  // Record 3 lies in the gap (zeros): usable, zero counts. Record 5 is past the end.
  DirCounters gap = Counters(1, 1, 1, 1, 1, 1);
  EXPECT_TRUE(TransferDirStats(*file, 1, 1, &gap));
  EXPECT_EQ(Counters(0, 0, 0, 0, 0, 0).DirFiles, gap.DirFiles);
  DirCounters past = Counters(1, 1, 1, 1, 1, 1);
  EXPECT_FALSE(TransferDirStats(*file, 1, 3, &past));
  EXPECT_EQ(Counters(1, 1, 1, 1, 1, 1).DirFiles, past.DirFiles);
  file->Close();
}

TEST(StatsFileTest, RecordPartlyPastTheEndIsNotUsed) {
  TestTree tree;
  // The file ends after 64 bytes, so only 10 of the 18 bytes of record 4 are there.
  tree.host.PutFile("/c/S/1.DAT", std::string(18 * 3 + 10, '\0'));
  std::unique_ptr<RandomFile> file = tree.fs.OpenRandom("C:\\S\\1.DAT", DosFs::Access::kReadWrite);
  DirCounters loaded;
  EXPECT_FALSE(TransferDirStats(*file, 1, 2, &loaded));
  file->Close();
}

TEST(CheckCountSourceTest, StoredCountsOnlyForHeaderNewerThanDirFile) {
  struct Case {
    const char* label;
    int64_t dir_time, header_time;  // seconds after the tree's epoch; -1 = file missing
    int before, after;
  };
  const int64_t kDay = 86400;
  // Times compare as full date and time in the two-second steps of DOS, so 200 and 201 count as
  // equal and the header is not newer. A missing header resets the value to 0, while a missing DIR
  // file leaves it as it was.
  const Case kCases[] = {
      {"header newer same day", 100, 200, 0, 1},
      {"header older same day", 200, 100, 0, 0},
      {"same even second", 200, 200, 0, 0},
      {"same odd second rounds down", 200, 201, 0, 0},
      {"dir changed on a later day, earlier time", kDay + 50, 3000, 1, 0},
      {"header on a later day, earlier time", 3000, kDay + 50, 0, 1},
      {"header missing", 100, -1, 1, 0},
      {"dir file missing keeps the value", -1, 100, 1, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    TestTree tree;
    if (c.dir_time >= 0) tree.host.PutFile("/c/BBS/DIR1", "x\r\n", tree.base + c.dir_time);
    if (c.header_time >= 0) {
      tree.host.PutFile("/c/BBS/VORLA/DIR1.VRL", "h\r\n", tree.base + c.header_time);
    }
    int count_source = c.before;
    // The blanks after the DIR name must be ignored: if the file were not found, the first case
    // would keep its 0 instead of turning to 1.
    CheckCountSource(tree.fs, "C:\\BBS\\DIR1                   ", "C:\\BBS\\VORLA\\DIR1.VRL",
                     &count_source);
    EXPECT_EQ(c.after, count_source);
  }
}

}  // namespace
