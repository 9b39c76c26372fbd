/*
 * Checks the counting of files and bytes by status in a DIR file, and the backup made while such a
 * file is read. Each test puts files straight into an in-memory host, then runs the code through a
 * DOS file system whose host calls pass through a wrapper that can count them or make them fail. A
 * recording display keeps the messages and notes the stage marker, which is already gone from the
 * screen when the count returns.
 */
#include "dirfile/status_count.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/dir_lines.h"
#include "support/faulty_host_fs.h"
#include "support/fixed_clock.h"
#include "support/memory_host_fs.h"

namespace {

// Keeps the run's messages ("File Not found") as the operator would see them, and whether
// the "Scanning" stage marker (row 18, column 27) was ever shown.
class MessageRecord : public Display {
 public:
  // Indexes start at 0, so [17][26] is row 18, column 27. The flag only ever goes to true here; a
  // test that counts more than once has to clear it itself.
  void Changed(const CellGrid& cells, int, int, bool) override {
    if (cells[17][26].ch == 0xFE) scanning_shown = true;
  }
  // The text arrives as a view, so it is stored as a string of its own that outlasts the call.
  void MessageLine(std::string_view text) override { messages.emplace_back(text); }
  void Finish(const CellGrid&, int, int) override {}
  std::vector<std::string> messages;
  bool scanning_shown = false;
};

std::string Entry(std::string name, std::string size, std::string date) {
  return EntryText(std::move(name), std::move(size), std::move(date), "Description of the file");
}

DriveMap DriveC() {
  DriveMap drives;
  drives.roots['C' - 'A'] = "/c";
  return drives;
}

// Every test gets its own host, file system and screen, with /c/bbs already there as C:\BBS. Files
// put in through memory_ go past host_, so they neither meet its faults nor add to its call
// counts.
class StatusCountTest : public testing::Test {
 protected:
  StatusCountTest()
      : clock_(1992, 5, 1, 3, 0, 0),
        memory_(clock_),
        host_(memory_),
        fs_(host_, clock_, DriveC(), "/c"),
        console_(messages_) {
    memory_.PutDir("/c/bbs");
  }

  // Members are built in the order they are declared, and each one here uses those above it:
  // memory_ needs clock_, host_ wraps memory_, fs_ takes host_ and clock_, and console_ reports to
  // messages_. Keep this order when adding members.
  FixedClock clock_;
  MemoryHostFs memory_;
  FaultyHostFs host_;
  DosFs fs_;
  MessageRecord messages_;
  Console console_;
};

}  // namespace

TEST_F(StatusCountTest, CountsEveryLineKindAsByHand) {
  memory_.PutFile("/c/bbs/dir1",
                  CrLfLines({
                      "%C:\\OLD\\VORLA\\DIR1.VRL",                    // stale marker
                      "Files of the utilities area",                  // header text
                      "%C:\\BBS\\NOTE",                               // display line
                      "@X0F",                                         // colour line, no date
                      "",                                             // empty
                      Entry("ONE.ZIP", "1000", "12-31-91"),           // online
                      " " + std::string(32, ' ') + "more about ONE",  // continuation
                      Entry("TWO.ZIP", "12345678", " 1-05-92"),       // online, last 7 digits
                      Entry("GONE.ZIP", "300", "DELETED"),            // deleted
                      Entry("GONE2.ZIP", "", "DELETED"),              // deleted, no size
                      Entry("TAPE.ZIP", "4000", "OFF-LINE"),          // off-line
                      Entry("#HASH.ZIP", "50", "01-01-92"),           // DOS name: counted
                      Entry("zed.zip", "60", "01-01-92"),             // DOS name: counted
                      Entry("/SLASH.ZIP", "40", "01-01-92"),          // listed, never counted
                      Entry("LOW.ZIP", "70", "deleted"),              // lower case: no status
                      Entry("ZERO.ZIP", "80", "00-00-00"),            // no status
                      Entry("@X1FCOL.ZIP", "90", "02-02-92"),         // colour-led: counted
                      Entry("SHORT.ZIP", "5", "1").substr(0, 23),     // too short for a date
                      Entry("3.ZIP", "7", "03-03-93"),                // online
                  }) + "\x1A");
  memory_.PutFile("/c/bbs/dir2", CrLfLines({Entry("X.ZIP", "5", "04-04-94"), "header only"}));
  DirCounters counters;
  // Values other than zero, so that both adding to the totals and clearing them would show.
  counters.DirFiles[kSlotTotal] = 11;  // conference totals are not touched
  counters.DirBytes[kSlotTotal] = 22;
  CountDirStatus(fs_, console_, "C:\\BBS\\DIR1", counters, false);

  // ONE, TWO, #HASH, zed, COL and 3.ZIP. The size 12345678 adds only 2345678, and the entries
  // without a usable status or date add neither a file nor bytes.
  EXPECT_EQ(6, counters.DirFiles[kSlotOnline]);
  EXPECT_EQ(1000 + 2345678 + 50 + 60 + 90 + 7, counters.DirBytes[kSlotOnline]);
  // GONE2 has no size but still counts as a file, so there are two files and only the 300 bytes of
  // GONE.
  EXPECT_EQ(2, counters.DirFiles[kSlotDeleted]);
  EXPECT_EQ(300, counters.DirBytes[kSlotDeleted]);
  EXPECT_EQ(1, counters.DirFiles[kSlotOffLine]);
  EXPECT_EQ(4000, counters.DirBytes[kSlotOffLine]);
  EXPECT_EQ(11, counters.DirFiles[kSlotTotal]);
  EXPECT_EQ(22, counters.DirBytes[kSlotTotal]);

  // A second file adds to what the first left.
  CountDirStatus(fs_, console_, "C:\\BBS\\DIR2", counters, true);
  EXPECT_EQ(7, counters.DirFiles[kSlotOnline]);
  EXPECT_EQ(1000 + 2345678 + 50 + 60 + 90 + 7 + 5, counters.DirBytes[kSlotOnline]);
  EXPECT_TRUE(messages_.messages.empty());
}

TEST_F(StatusCountTest, ScanningMarkerOnlyWhileAFileWithBytesIsRead) {
  memory_.PutFile("/c/bbs/full", CrLfLines({Entry("A", "1", "01-01-91")}));
  memory_.PutFile("/c/bbs/empty", "");
  struct Case {
    const char* path;
    bool shown;
  };
  for (const Case& c : {Case{"C:\\BBS\\EMPTY", false}, Case{"C:\\BBS\\FULL", true}}) {
    SCOPED_TRACE(c.path);
    // Without this, a marker seen in one case would still be set in the next.
    messages_.scanning_shown = false;
    DirCounters counters;
    CountDirStatus(fs_, console_, c.path, counters, false);
    EXPECT_EQ(c.shown, messages_.scanning_shown);
    // The marker must be blank again after the count, whether or not it was shown.
    EXPECT_EQ(' ', console_.cells()[17][26].ch);
  }
}

TEST_F(StatusCountTest, ByteTotalRoundsEachSumHalfToEven) {
  // As a running floating-point total rounded after each entry: 1, 1.5 -> 2, 2.5 -> 2,
  // 4.5 -> 4, 3.3 -> 3. Rounding each size alone would give 1 + 0 + 0 + 2 - 1 = 2.
  memory_.PutFile("/c/bbs/half",
                  CrLfLines({Entry("A", "1", "01-01-91"), Entry("B", ".5", "01-01-91"),
                             Entry("C", ".5", "01-01-91"), Entry("D", "2.5", "01-01-91"),
                             Entry("E", "-0.7", "01-01-91")}));
  DirCounters counters;
  CountDirStatus(fs_, console_, "C:\\BBS\\HALF", counters, false);
  // An entry with a fraction or a minus sign as its size is still one file.
  EXPECT_EQ(5, counters.DirFiles[kSlotOnline]);
  EXPECT_EQ(3, counters.DirBytes[kSlotOnline]);
}

TEST_F(StatusCountTest, TotalsPastThirtyTwoBitsStayExact) {
  // 9999999 is the largest size of seven digits. A thousand of them make 9999999000 bytes, more
  // than 32 bits hold even before the starting value is added.
  std::vector<std::string> lines(1000, Entry("BIG.ISO", "9999999", "06-06-96"));
  memory_.PutFile("/c/bbs/big", CrLfLines(lines));
  DirCounters counters;
  counters.DirBytes[kSlotOnline] = 2147483647;
  CountDirStatus(fs_, console_, "C:\\BBS\\BIG", counters, false);
  // The int64_t makes the product 64 bits wide; as plain int it would overflow.
  EXPECT_EQ(2147483647 + int64_t{1000} * 9999999, counters.DirBytes[kSlotOnline]);
}

TEST_F(StatusCountTest, NumbersTooLargeToHoldCountAsNone) {
  // A caller's upload line must not stop every later run: a size too large to hold adds
  // nothing, and so does one the total cannot take any more; a date too large is no date.
  memory_.PutFile("/c/bbs/huge", CrLfLines({
                                     Entry("A.ZIP", "9E99999", "01-01-91"),
                                     Entry("B.ZIP", "1E300", "01-01-91"),
                                     Entry("C.ZIP", "9E18", "01-01-91"),
                                     Entry("D.ZIP", "9E18", "01-01-91"),
                                     Entry("F.ZIP", "1E99999", "DELETED"),
                                     Entry("G.ZIP", "1E99999", "OFF-LINE"),
                                     Entry("H.ZIP", "5", "1E999999"),
                                     Entry("I.ZIP", "7", "01-01-91"),
                                 }));
  DirCounters counters;
  CountDirStatus(fs_, console_, "C:\\BBS\\HUGE", counters, false);
  // A, B, C, D and I: a size that adds nothing does not stop its entry from counting as a file. H
  // is left out altogether, because without a date it has no status.
  EXPECT_EQ(5, counters.DirFiles[kSlotOnline]);
  EXPECT_EQ(int64_t{9'000'000'000'000'000'007}, counters.DirBytes[kSlotOnline]);
  EXPECT_EQ(1, counters.DirFiles[kSlotDeleted]);
  EXPECT_EQ(0, counters.DirBytes[kSlotDeleted]);
  EXPECT_EQ(1, counters.DirFiles[kSlotOffLine]);
  EXPECT_EQ(0, counters.DirBytes[kSlotOffLine]);
}

TEST_F(StatusCountTest, ReadsInBlocksNotLines) {
  std::vector<std::string> lines(20000, Entry("F.ZIP", "10", "01-01-91"));
  memory_.PutFile("/c/bbs/many", CrLfLines(lines));  // about 1.2 MB
  DirCounters counters;
  // Calls made before this point, such as any while the fixture was built, must not count against
  // the limit.
  host_.ResetCounts();
  CountDirStatus(fs_, console_, "C:\\BBS\\MANY", counters, false);
  EXPECT_EQ(20000, counters.DirFiles[kSlotOnline]);
  // One read for each line would be 20000 calls. Fewer than 100 for about 1.2 MB means more than
  // 12 KB a read on average.
  EXPECT_LT(host_.calls(HostOp::kRead), 100);
}

// The backup as the maintained pass makes it: begun, fed by a reader of the DIR file's
// lines, and finished with the bytes the lines leave.
int BackUp(DosFs& fs, Console& console, std::string_view dir_path, std::string* backup_path) {
  HostStat opened;
  std::unique_ptr<LineReader> lines = fs.OpenLines(dir_path, &opened);
  // Starts as true so that the check below passes only if the call really sets it to false.
  bool onto_dir_file = true;
  std::unique_ptr<FileCopy> backup =
      BackUpDirFile(fs, console, dir_path, opened, backup_path, &onto_dir_file);
  // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot be used in a
  // function that returns int.
  EXPECT_FALSE(onto_dir_file);
  // Not zero, so callers see a backup that could not be begun as a failure, like a bad result from
  // FinishDirBackup.
  if (backup == nullptr) return -1;
  // Joined up before the first Next, so that the blocks read for the lines also go into the backup
  // and the file need not be read twice.
  EXPECT_TRUE(lines->CopyReadsInto(backup.get()));
  std::string_view line;
  // The lines themselves are not needed; taking them is what moves the bytes into the backup.
  while (lines->Next(&line)) {
  }
  // The lines stop at the end mark 1A, so what follows it, such as " tail" in the test below, is
  // copied here while the reader is still open.
  lines->CopyRestOfFile();
  lines->Close();
  return FinishDirBackup(fs, console, *backup);
}

TEST_F(StatusCountTest, BackupReplacesTheOldOneAndKeepsTheDirFileTime) {
  const int64_t dir_time = FixedClock::EpochOf(1991, 12, 31, 22, 15, 30);
  // Every byte, those past the text's end mark and those of a line longer than a reader
  // holds included.
  const std::string text = "entries\r\n" + std::string(300 * 1024, 'x') + "\r\nlast\r\n\x1a tail";
  memory_.PutFile("/c/bbs/dir7", text, dir_time);
  memory_.PutFile("/c/bbs/DIR7.BAK", "an older backup\r\n");
  // One day on, so a backup stamped with the current time could not pass for one that has the DIR
  // file's time.
  clock_.Advance(86400);
  std::string backup;
  EXPECT_EQ(0, BackUp(fs_, console_, "C:\\BBS\\DIR7", &backup));
  EXPECT_EQ("C:\\BBS\\DIR7.BAK", backup);
  EXPECT_EQ(text, memory_.GetFile("/c/bbs/DIR7.BAK").value_or("(missing)"));
  HostStat stat;
  ASSERT_EQ(0, memory_.Stat("/c/bbs/DIR7.BAK", &stat));
  EXPECT_EQ(dir_time, stat.mtime);
  EXPECT_TRUE(messages_.messages.empty());
  // The name with $$$ must be gone once the backup stands under its own name.
  EXPECT_FALSE(memory_.GetFile("/c/bbs/DIR7.BAK$$$").has_value());
}

TEST_F(StatusCountTest, FailedBackupSaysSoOnceAndLeavesTheDirFile) {
  struct Case {
    const char* label;
    HostFault fault;
  };
  const Case kCases[] = {
      {"backup not created",
       HostFault(HostOp::kOpen, EACCES).Path(".BAK").Mode(OpenMode::kCreateNew)},
      {"disk full", HostFault(HostOp::kWrite, ENOSPC).Path(".BAK").Allow(4)},
      {"backup not renamed", HostFault(HostOp::kRename, EIO).Path(".BAK")},
  };
  const int64_t dir_time = FixedClock::EpochOf(1991, 12, 31, 22, 15, 30);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    // Both files are put back for each case, so that nothing an earlier failure did to them
    // carries over.
    memory_.PutFile("/c/bbs/dir7", "entries\r\nmore\r\n", dir_time);
    memory_.PutFile("/c/bbs/DIR7.BAK", "an older backup\r\n");
    // Faults stay set until cleared, so without this a later case would also run into the earlier
    // ones.
    host_.ClearFaults();
    host_.Fail(c.fault);
    messages_.messages.clear();
    std::string backup;
    EXPECT_NE(0, BackUp(fs_, console_, "C:\\BBS\\DIR7", &backup));
    // The path is filled in even when the backup fails.
    EXPECT_EQ("C:\\BBS\\DIR7.BAK", backup);
    // Comparing the whole list shows that the message comes exactly once, whichever step failed.
    EXPECT_EQ(std::vector<std::string>{"File Not found"}, messages_.messages);
    EXPECT_EQ("entries\r\nmore\r\n", memory_.GetFile("/c/bbs/dir7").value_or("(missing)"));
    HostStat stat;
    ASSERT_EQ(0, memory_.Stat("/c/bbs/dir7", &stat));
    EXPECT_EQ(dir_time, stat.mtime);
    // Never a backup cut short.
    EXPECT_NE("entries\r\n", memory_.GetFile("/c/bbs/DIR7.BAK").value_or("(missing)"));
    // The unfinished copy is removed as well, even when only the rename failed.
    EXPECT_FALSE(memory_.GetFile("/c/bbs/DIR7.BAK$$$").has_value());
  }
}
