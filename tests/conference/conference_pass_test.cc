/*
 * Drives ConferencePass over an in-memory BBS and checks the files it leaves behind, the log
 * entries it writes and the errors it lets out. A test first puts its DIR files and directory list
 * on the host and adjusts the settings, then calls Start, which installs the conference file and
 * opens the log, and then Pass, which runs a single conference. Host, settings and log hang on one
 * PassTree, so a test or case that needs a fresh state builds its own. Two smaller tests call the
 * heading writer and the directory-list reader directly.
 */
#include "conference/conference_pass.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/picture.h"
#include "conference/conference_test_tree.h"
#include "conference/stats_file.h"
#include "host/unforeseen_error.h"
#include "support/report_text.h"

namespace {

TEST(WriteConferenceHeadingTest, HeadingPaddedToNineteenUnderlinedByNineteenHyphens) {
  struct Case {
    const char* name;
    std::string heading;
  };
  // The name "Main Board" stands alone, and the match is case-sensitive: "main board" gets the
  // suffix. Padding fills up to 19 but never cuts: "Amiga Conference" is 16 long and gains 3
  // blanks, while "FOURTEEN CHARS Conference" stays at 25 over the same 19 hyphens.
  const Case kCases[] = {
      {"Main Board", "Main Board         "},
      {"main board", "main board Conference"},
      {"Amiga", "Amiga Conference   "},
      {"FOURTEEN CHARS", "FOURTEEN CHARS Conference"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    StringSink bulletin;
    WriteConferenceHeading(bulletin, c.name);
    EXPECT_EQ("\r\n" + c.heading + "\r\n-------------------\r\n\r\n", bulletin.text());
  }
}

// A run state ready for conference passes over the tree's C:\CNAMES.@@@: settings with
// the directory menus on and listings off, the log open.
struct PassTree : TestTree {
  // Both upload directories are on by default, so a test that wants only the listed directories
  // must switch them off before Pass, or their DIR files, if absent, add entries to the log.
  PassTree() {
    Settings& s = run.settings;
    s.bbs_name = "Test BBS";
    s.listing_folder = "C:\\LIST\\";
    s.write_bulletin = false;
    s.write_dir_menus = true;
    s.title_line = false;
    s.recent_uploads = true;
    s.private_uploads = true;
    s.build_listings = false;
    s.remove_backups = false;
    // The trailing backslash belongs to the setting. The counts of conference 1 are then found in
    // C:\S\1.DAT.
    s.stats_folder = "C:\\S\\";
    for (int k : kColourSlots) SetColourCode(s, k, "07");
    // The folders must exist beforehand: the pass does not make a missing statistics folder but
    // ends with an error.
    host.PutDir("/c/S");
    host.PutDir("/c/LIST");
  }
  // The record length goes to the run state separately from the one stored in the first two bytes
  // of the conference file. A test can therefore pass 0 or -1 while the file itself stays well
  // formed.
  void Start(const std::string& cnames, int record_length = 515) {
    host.PutFile("/c/CNAMES.@@@", cnames);
    // The file is opened read-only, so it has to be on the host before this line.
    run.conference_file = fs.OpenRandom("C:\\CNAMES.@@@", DosFs::Access::kRead);
    run.ConfRecordLength = record_length;
    // The name has no drive or folder, so the log lands in the current directory, /run, where
    // LogEntries looks for it.
    run.log.StartRunLog(fs, clock, "VORLA.LOG");
  }
  // Conferences are numbered from 1. Start must have run first, as the pass reads the conference
  // file and writes to the log opened there.
  void Pass(int conf_index, char selector) {
    run.ConfIndex = conf_index;
    run.ConfSelector = selector;
    ConferencePass(run);
  }
  // The log's entries after the separator and start entry, blanks at the end removed.
  std::vector<std::string> LogEntries() {
    const std::string log = host.GetFile("/run/VORLA.LOG").value_or("");
    std::vector<std::string> entries;
    // Log records are 64 bytes: 62 of text and two more that are left out here. The first two
    // records are skipped, and an incomplete record at the end is ignored.
    for (size_t at = 2 * 64; at + 64 <= log.size(); at += 64) {
      std::string text = log.substr(at, 62);
      // For a record of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
      // whole text is erased and an empty entry remains.
      text.erase(text.find_last_not_of(' ') + 1);
      entries.push_back(text);
    }
    return entries;
  }
  // An absent file gives "<missing>" and not an empty string, so a comparison can tell it from a
  // file of no bytes.
  std::string File(const std::string& path) { return host.GetFile(path).value_or("<missing>"); }
};

const ConferenceSpec kTestConference = {"Test", "C:\\UP\\RECENT", "C:\\UP\\PRIVATE", "C:\\MENU",
                                        "C:\\TEST.LST"};

TEST(ConferencePassTest, ConferenceWithoutDirectoryListIsSkippedWithOneEntry) {
  struct Case {
    const char* label;
    std::string dir_list;  // bytes of C:\TEST.LST; "-" = no file
    int conf_index;
    int record_length;
    std::string entry;
  };
  // The conference file holds one record: 2 + 515 = 517 bytes. Record 2 would start right at its
  // end, so no list path can be read and the entry names none; the same holds for a length of 0 or
  // less. An empty list counts as a missing one.
  const Case kCases[] = {
      {"missing", "-", 1, 515, "     **** Unable to Find C:\\TEST.LST"},
      {"empty", "", 1, 515, "     **** Unable to Find C:\\TEST.LST"},
      {"record beyond the conference file", "x", 2, 515, "     **** Unable to Find"},
      {"record length zero", "x", 1, 0, "     **** Unable to Find"},
      {"record length negative", "x", 1, -1, "     **** Unable to Find"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    PassTree tree;
    if (c.dir_list != "-") tree.host.PutFile("/c/TEST.LST", c.dir_list);
    tree.Start(ConferenceFileBytes({kTestConference}), c.record_length);
    tree.Pass(c.conf_index, 'X');
    // Comparing the whole vector also shows that a skipped conference logs no start or end entry
    // of its own.
    EXPECT_EQ(std::vector<std::string>{c.entry}, tree.LogEntries());
    // Neither the menu nor the statistics file may appear, so the list has to be checked before
    // any output is created.
    EXPECT_FALSE(tree.host.Exists("/c/MENU"));
    EXPECT_FALSE(tree.host.Exists("/c/S/1.DAT"));
  }
}

TEST(ConferencePassTest, UploadDirectoriesFollowTheListAndTotalsPrecedePrivateUploads) {
  struct Case {
    bool recent;
    bool private_uploads;
    std::vector<std::string> missing;  // log entries between start and end
    std::vector<std::string> summary_sequences;
    int64_t total_files, total_kilobytes;
    bool private_header;
  };
  // With recent uploads on, the upload directory follows the one listed directory as number 2 and
  // the totals are 2 files and 1 + 1 kilobytes. Without it they are 1 and 1. Switching private
  // uploads changes no total, only whether that header file is made.
  const Case kCases[] = {
      {true, true, {}, {"   1) ", "   2) "}, 2, 2, true},
      {false, true, {}, {"   1) "}, 1, 1, true},
      {true, false, {}, {"   1) ", "   2) "}, 2, 2, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "recent " << c.recent << " private " << c.private_uploads);
    PassTree tree;
    tree.run.settings.recent_uploads = c.recent;
    tree.run.settings.private_uploads = c.private_uploads;
    tree.host.PutFile("/c/FILES/DIR1", EntryLine("ONE.ZIP", 1500, "01-01-93", "one") + "\r\n");
    tree.host.PutFile("/c/UP/RECENT", EntryLine("TWO.ZIP", 1500, "01-01-93", "two") + "\r\n");
    // The size is large on purpose: 900000 bytes would add 878 kilobytes to the totals if this
    // directory were counted by mistake.
    tree.host.PutFile("/c/UP/PRIVATE", EntryLine("SEC.ZIP", 900000, "01-01-93", "p") + "\r\n");
    tree.host.PutFile("/c/TEST.LST", DirListBytes({{"C:\\FILES\\DIR1", "Files"}}));
    tree.Start(ConferenceFileBytes({kTestConference}));
    tree.Pass(1, 'X');

    const std::string menu = tree.File("/c/MENU");
    for (const std::string& seq : c.summary_sequences) EXPECT_NE(std::string::npos, menu.find(seq));
    // Private uploads get no sequence number, even when both other directories are present.
    EXPECT_EQ(std::string::npos, menu.find("   3) "));
    // Two directories of 1500 bytes: one whole kilobyte each; Private Uploads never counts.
    const std::string totals = PictureFiles(c.total_files) + std::string(9, ' ') +
                               PictureBytes(c.total_kilobytes) + "K\r\n";
    EXPECT_NE(std::string::npos, menu.find(totals)) << menu;
    EXPECT_EQ(menu.size() - totals.size(), menu.rfind(totals));  // the last line
    // Upload directories have their header file right beside the DIR file, not in a VORLA folder
    // as listed directories do.
    EXPECT_EQ(c.private_header, tree.host.Exists("/c/UP/PRIVATE.VRL"));
    EXPECT_EQ(c.recent, tree.host.Exists("/c/UP/RECENT.VRL"));
    EXPECT_EQ(2u, tree.LogEntries().size());  // start and end, no missing-file entry
  }
}

// An upload path ends at its first NUL, as the DOS layer reads it; the bytes after it (left
// over from a longer path) must not make the header path name the DIR file itself.
TEST(ConferencePassTest, UploadPathEndsAtItsFirstNul) {
  PassTree tree;
  tree.run.settings.private_uploads = false;
  const std::string entry = EntryLine("TWO.ZIP", 1500, "01-01-93", "two") + "\r\n";
  tree.host.PutFile("/c/UP/RECENT", entry);
  // One byte short of a 96-byte record: the list holds no directory, yet it is not empty, so the
  // conference is not skipped and the upload directory is still processed.
  tree.host.PutFile("/c/TEST.LST", std::string(95, ' '));
  ConferenceSpec conference = kTestConference;
  // The length is given because a plain literal would end at the NUL: 12 bytes of path, the NUL
  // and 3 leftover bytes make 16.
  conference.upload = std::string("C:\\UP\\RECENT\0OLD", 16);
  tree.Start(ConferenceFileBytes({conference}));
  tree.Pass(1, 'X');
  EXPECT_EQ("%C:\\UP\\RECENT.VRL\r\n" + entry, tree.File("/c/UP/RECENT"));
  EXPECT_TRUE(tree.host.Exists("/c/UP/RECENT.VRL"));
  EXPECT_EQ(entry, tree.File("/c/UP/RECENT.BAK"));
}

TEST(ConferencePassTest, FilesThatCannotBeCreatedEndTheRunWithTheirErrorNumber) {
  struct Case {
    const char* label;
    const char* stats_folder;
    const char* menu;
  };
  // The directory list is present in both cases, so the pass gets beyond the check that would
  // merely log and skip, and fails on creating its own output.
  const Case kCases[] = {
      {"statistics folder missing", "C:\\NOSTATS\\", "C:\\MENU"},
      {"directory-menu folder missing", "C:\\S\\", "C:\\NOMENUS\\MENU"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    PassTree tree;
    tree.run.settings.stats_folder = c.stats_folder;
    tree.host.PutFile("/c/TEST.LST", DirListBytes({{"C:\\FILES\\DIR1", "Files"}}));
    ConferenceSpec conference = kTestConference;
    conference.menu = c.menu;
    tree.Start(ConferenceFileBytes({conference}));
    try {
      tree.Pass(1, 'X');
      // Reached only if the pass returns normally; without it a pass that swallowed the error
      // would go unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const UnforeseenError& e) {
      EXPECT_EQ(kErrPathNotFound, e.number);
    }
  }
}

TEST(ConferencePassTest, ShortDirectoryListGivesRecentUploadsSequenceOne) {
  PassTree tree;
  tree.host.PutFile("/c/UP/RECENT", EntryLine("TWO.ZIP", 1500, "01-01-93", "two") + "\r\n");
  // 95 bytes hold no complete 96-byte record, so the list contributes no directory and numbering
  // starts with the recent uploads.
  tree.host.PutFile("/c/TEST.LST", std::string(95, ' '));
  tree.Start(ConferenceFileBytes({kTestConference}));
  tree.Pass(1, 'X');
  const std::string menu = tree.File("/c/MENU");
  EXPECT_NE(std::string::npos, menu.find("   1) Test Recent Uploads")) << menu;
  // The private DIR file is missing: one entry naming it, padded to 33.
  const std::vector<std::string> log = tree.LogEntries();
  // The three entries are the start, the missing private DIR file and the end.
  ASSERT_EQ(3u, log.size());
  EXPECT_EQ("     **** Unable to Find C:\\UP\\PRIVATE", log[1]);
}

TEST(ConferencePassTest, AtMost999DirectoriesComeFromTheList) {
  PassTree tree;
  std::string list;
  // Two records more than the limit. The progress display treats directory numbers 1000 and 1001
  // as the upload directories, so numbers from the list must stop at 999.
  for (int n = 1; n <= 1001; ++n) {
    list += DirListBytes({{"C:\\NONE\\D" + std::to_string(n), "Nothing"}});
  }
  tree.host.PutFile("/c/TEST.LST", list);
  tree.run.settings.recent_uploads = false;
  tree.run.settings.private_uploads = false;
  tree.Start(ConferenceFileBytes({kTestConference}));
  tree.Pass(1, 'X');
  const std::vector<std::string> log = tree.LogEntries();
  // None of the DIR files exists, so every directory read leaves one entry, and start and end add
  // 2. The start is log[0], which puts directory n at log[n].
  ASSERT_EQ(999u + 2, log.size());
  EXPECT_EQ("     **** Unable to Find C:\\NONE\\D999", log[999]);
}

TEST(ConferencePassTest, CleanUpSwitchNRemovesTheBackupOfARewrittenDirFileOnly) {
  for (const bool remove_backups : {true, false}) {
    SCOPED_TRACE(remove_backups ? "clean-up switch N" : "clean-up switch Y");
    PassTree tree;
    tree.run.settings.remove_backups = remove_backups;
    tree.run.settings.recent_uploads = false;
    tree.run.settings.private_uploads = false;
    tree.host.PutFile("/c/FILES/DIR1",
                      "Header\r\n" + EntryLine("ONE.ZIP", 1500, "01-01-93", "one") + "\r\n");
    // With no file entry in it this DIR file is backed up but not rewritten, so its backup must
    // survive under either switch.
    tree.host.PutFile("/c/FILES/DIR2", "Only a header\r\n");
    tree.host.PutFile("/c/TEST.LST",
                      DirListBytes({{"C:\\FILES\\DIR1", "One"}, {"C:\\FILES\\DIR2", "Two"}}));
    tree.Start(ConferenceFileBytes({kTestConference}));
    tree.Pass(1, 'X');
    // The text before the first file entry is replaced by one line: a percent sign and the path of
    // the header file.
    EXPECT_EQ(
        "%C:\\FILES\\VORLA\\DIR1.VRL\r\n" + EntryLine("ONE.ZIP", 1500, "01-01-93", "one") + "\r\n",
        tree.File("/c/FILES/DIR1"));
    EXPECT_EQ(!remove_backups, tree.host.Exists("/c/FILES/DIR1.BAK"));
    EXPECT_TRUE(tree.host.Exists("/c/FILES/DIR2.BAK"));  // not rewritten: kept
    EXPECT_EQ("Only a header\r\n", tree.File("/c/FILES/DIR2"));
  }
}

TEST(ConferencePassTest, CountsOfAnUnchangedDirFileComeFromTheStatisticsFile) {
  PassTree tree;
  tree.run.settings.recent_uploads = false;
  tree.run.settings.private_uploads = false;
  const std::string dir =
      "%C:\\FILES\\VORLA\\DIR1.VRL\r\n" + EntryLine("ONE.ZIP", 1500, "01-01-93", "one") + "\r\n";
  // The DIR file already begins with its header line and is older than its header file, 100
  // against 200 seconds past midnight. That is the state in which stored counts may be used.
  tree.host.PutFile("/c/FILES/DIR1", dir, tree.base + 100);
  tree.host.PutFile("/c/FILES/VORLA/DIR1.VRL", "old header\r\n", tree.base + 200);
  tree.host.PutFile("/c/TEST.LST", DirListBytes({{"C:\\FILES\\DIR1", "One"}}));
  DirCounters stored;  // what an earlier run counted, unlike the file today
  stored.DirFiles[kSlotOnline] = 7;
  stored.DirBytes[kSlotOnline] = 70000;
  // The counts of directory 1 begin 36 bytes into the statistics file.
  const std::string stats = std::string(36, '\0') + EncodeDirStats(stored);
  tree.host.PutFile("/c/S/1.DAT", stats);
  tree.Start(ConferenceFileBytes({kTestConference}));
  tree.Pass(1, 'X');
  const std::string menu = tree.File("/c/MENU");
  // The file really holds 1 entry of 1500 bytes, so 7 and 70000 can only come from the stored
  // counts. A directory's own line shows bytes, unlike the totals line, which shows kilobytes.
  EXPECT_NE(std::string::npos,
            menu.find(PictureFiles(7) + std::string(9, ' ') + PictureBytes(70000)))
      << menu;
  EXPECT_EQ(stats, tree.File("/c/S/1.DAT"));
  EXPECT_EQ(dir, tree.File("/c/FILES/DIR1"));
}

TEST(ConferencePassTest, UnusableStoredCountsAreReplacedByACount) {
  PassTree tree;
  tree.run.settings.recent_uploads = false;
  tree.run.settings.private_uploads = false;
  const std::string dir = "%C:\\FILES\\VORLA\\DIR1.VRL\r\n" +
                          EntryLine("ONE.ZIP", 1500, "01-01-93", "one") + "\r\n" +
                          EntryLine("TWO.ZIP", 700, "DELETED", "two") + "\r\n";
  // The same file times as for an unchanged DIR file, so only the damaged counts can make the pass
  // count again.
  tree.host.PutFile("/c/FILES/DIR1", dir, tree.base + 100);
  tree.host.PutFile("/c/FILES/VORLA/DIR1.VRL", "old header\r\n", tree.base + 200);
  tree.host.PutFile("/c/TEST.LST", DirListBytes({{"C:\\FILES\\DIR1", "One"}}));
  DirCounters damaged;
  damaged.DirFiles[kSlotOnline] = 40000;  // stored as -1
  tree.host.PutFile("/c/S/1.DAT", std::string(36, '\0') + EncodeDirStats(damaged));
  tree.Start(ConferenceFileBytes({kTestConference}));
  tree.Pass(1, 'X');

  // An entry with DELETED in place of its date goes to the deleted slot with its size, here 700,
  // and stays out of the online figures.
  DirCounters counted;
  counted.DirBytes[kSlotOnline] = 1500;
  counted.DirFiles[kSlotOnline] = 1;
  counted.DirBytes[kSlotDeleted] = 700;
  counted.DirFiles[kSlotDeleted] = 1;
  EXPECT_EQ(std::string(36, '\0') + EncodeDirStats(counted), tree.File("/c/S/1.DAT"));
  EXPECT_EQ(dir, tree.File("/c/FILES/DIR1"));  // maintained: untouched
}

}  // namespace

namespace {

// A directory list record's DIR path loses its trailing blanks when it is read; the
// description keeps them, so that the figures of the summary lines line up.
TEST(DirListEntryTest, PathWithoutTrailingBlanksDescriptionAsStored) {
  PassTree tree;
  tree.host.PutFile("/c/TEST.LST", DirListBytes({{"C:\\FILES\\DIR1", "Files"}, {"", "None"}}));
  std::unique_ptr<RandomFile> list = tree.fs.OpenRandom("C:\\TEST.LST", DosFs::Access::kRead);
  // Two records of 96 bytes; entries are then read by numbers starting at 1.
  ASSERT_EQ(2, DirListCount(*list));
  EXPECT_EQ("C:\\FILES\\DIR1", ReadDirListEntry(*list, 1).dir_file_path);
  // The field is 34 wide: 5 letters and 29 blanks.
  EXPECT_EQ("Files" + std::string(29, ' '), ReadDirListEntry(*list, 1).dir_description);
  EXPECT_EQ("", ReadDirListEntry(*list, 2).dir_file_path);
}

// The conference totals add each directory's online bytes as whole kilobytes, rounded
// down: a negative byte sum (sizes that wrapped in the host's 32-bit fields) takes a
// kilobyte more off the totals, not less.
TEST(ConferencePassTest, TotalsAddTheKilobyteFloorOfEachDirectory) {
  struct Case {
    long size;
    int64_t kilobytes;
  };
  // The negative sizes tell a floor from C++ division, which truncates towards zero: -1 / 1024
  // gives 0 and -1025 / 1024 gives -1, where the totals need -1 and -2. The exact multiples -1024
  // and -2048 must not go one further down.
  const Case kCases[] = {{0, 0},   {1023, 0},   {1024, 1},   {2047, 1},
                         {-1, -1}, {-1024, -1}, {-1025, -2}, {-2048, -2}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "size " << c.size);
    PassTree tree;
    tree.run.settings.recent_uploads = false;
    tree.run.settings.private_uploads = false;
    // With a single entry the directory's byte sum is the size itself, and with the upload
    // directories off nothing else enters the totals.
    tree.host.PutFile("/c/FILES/DIR1", EntryLine("ONE.ZIP", c.size, "01-01-93", "one") + "\r\n");
    tree.host.PutFile("/c/TEST.LST", DirListBytes({{"C:\\FILES\\DIR1", "Files"}}));
    tree.Start(ConferenceFileBytes({kTestConference}));
    tree.Pass(1, 'X');
    const std::string menu = tree.File("/c/MENU");
    const std::string totals =
        PictureFiles(1) + std::string(9, ' ') + PictureBytes(c.kilobytes) + "K\r\n";
    EXPECT_EQ(menu.size() - totals.size(), menu.rfind(totals)) << menu;
  }
}

}  // namespace

TEST(ConferencePassTest, NoPathOfARecordDeletesOverwritesOrEscapes) {
  const std::string one = EntryLine("ONE.ZIP", 1500, "01-01-93", "one") + "\r\n";
  const std::string old_dir = "Header\r\n" + one;
  PassTree tree;
  tree.run.settings.recent_uploads = false;
  tree.run.settings.private_uploads = false;
  tree.host.PutFile("/c/FILES/DIR1", old_dir);
  tree.host.PutFile("/c/FILES/DIR2", old_dir);
  tree.host.PutFile("/c/FILES/DIR2.BAK", old_dir);
  // A target is placed at both ends of the climb: this one would be changed if ".." could leave
  // the run folder, the one under /run is where the path must end up.
  tree.host.PutFile("/outside/X", old_dir);
  tree.host.PutFile("/run/outside/X", old_dir);
  std::string nul_padded("C:\\FILES\\DIR1");
  // Fills the 30-byte path field with NULs, so the path ends at a NUL and not at trailing blanks.
  nul_padded.resize(30, '\0');
  // DIR2 is listed before DIR2.BAK, so the check that protects a DIR file from being overwritten
  // by a backup has to know paths that come later in the list.
  tree.host.PutFile("/c/TEST.LST", DirListBytes({{nul_padded, "NUL padded"},
                                                 {"..\\..\\..\\..\\outside\\X", "Climbing"},
                                                 {"C:\\..\\..\\outside\\X", "Climbing C:"},
                                                 {"C:\\FILES\\DIR2", "Backup is a DIR file"},
                                                 {"C:\\FILES\\DIR2.BAK", "A DIR file"}}));
  tree.Start(ConferenceFileBytes({kTestConference}));
  tree.Pass(1, 'X');

  // The NUL ends the path: DIR1 is backed up to DIR1.BAK and maintained.
  EXPECT_EQ("%C:\\FILES\\VORLA\\DIR1.VRL\r\n" + one, tree.File("/c/FILES/DIR1"));
  EXPECT_EQ(old_dir, tree.File("/c/FILES/DIR1.BAK"));
  // ".." stops at the run folder, and at the root of drive C:.
  EXPECT_EQ(old_dir, tree.File("/outside/X"));
  EXPECT_FALSE(tree.host.Exists("/outside/VORLA"));
  // The header line keeps the path as the record spells it, with its ".." parts, although the file
  // itself lies under /run.
  EXPECT_EQ("%..\\..\\..\\..\\outside\\VORLA\\X.VRL\r\n" + one, tree.File("/run/outside/X"));
  // DIR2's backup would overwrite a DIR file of the run: DIR2 is left as it is.
  EXPECT_EQ(old_dir, tree.File("/c/FILES/DIR2"));
  // DIR2.BAK is treated as a DIR file like the others, with a header file and a backup of its own,
  // DIR2.BAK.BAK.
  EXPECT_EQ("%C:\\FILES\\VORLA\\DIR2.BAK.VRL\r\n" + one, tree.File("/c/FILES/DIR2.BAK"));
  EXPECT_EQ(old_dir, tree.File("/c/FILES/DIR2.BAK.BAK"));
  const std::vector<std::string> log = tree.LogEntries();
  // Searched for rather than indexed, because other directories may log entries too. The path
  // climbs to the root of C:, that is to /c/outside/X, which does not exist.
  EXPECT_NE(std::find(log.begin(), log.end(), "     **** Unable to Find C:\\..\\..\\outside\\X"),
            log.end());
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "     **** Backup Is A DIR File, Not Rewritten C:\\FILES\\DIR2"),
            log.end())
      << testing::PrintToString(log);
}

TEST(ConferencePassTest, ARewrittenDirFileKeepsItsOwnerAndAFrozenOneIsLeftAlone) {
  const std::string one = EntryLine("ONE.ZIP", 1500, "01-01-93", "one") + "\r\n";
  const std::string old_dir = "Header\r\n" + one;
  PassTree tree;
  tree.run.settings.recent_uploads = false;
  tree.run.settings.private_uploads = false;
  // The board's files belong to its user (1000) and group (50); the run is another user.
  tree.host.PutDir("/c/FILES");
  // The folder needs the owner as well as the DIR file, since the VORLA folder and the backup are
  // made inside it.
  tree.host.SetOwner("/c/FILES", 1000, 50);
  tree.host.PutFile("/c/FILES/DIR1", old_dir, {}, 0660);
  tree.host.SetOwner("/c/FILES/DIR1", 1000, 50);
  tree.host.PutFile("/c/FILES/FROZEN", old_dir, {}, 0444);
  tree.host.PutFile("/c/TEST.LST",
                    DirListBytes({{"C:\\FILES\\DIR1", "One"}, {"C:\\FILES\\FROZEN", "Frozen"}}));
  tree.Start(ConferenceFileBytes({kTestConference}));
  tree.Pass(1, 'X');

  HostStat st;
  ASSERT_EQ(0, tree.host.Stat("/c/FILES/DIR1", &st));
  EXPECT_EQ("%C:\\FILES\\VORLA\\DIR1.VRL\r\n" + one, tree.File("/c/FILES/DIR1"));
  // Mode, user and group are read after the rewrite: a file simply created anew by the run would
  // belong to the run's user.
  EXPECT_EQ(0660u, st.mode);
  EXPECT_EQ(1000u, st.uid);
  EXPECT_EQ(50u, st.gid);
  for (const char* made : {"/c/FILES/DIR1.BAK", "/c/FILES/VORLA", "/c/FILES/VORLA/DIR1.VRL"}) {
    SCOPED_TRACE(made);
    ASSERT_EQ(0, tree.host.Stat(made, &st));
    EXPECT_EQ(1000u, st.uid);
    EXPECT_EQ(50u, st.gid);
  }
  // No write permission for anyone: counted and listed, neither backed up nor rewritten.
  EXPECT_TRUE(tree.fs.DirFileReadOnly("C:\\FILES\\FROZEN"));
  EXPECT_FALSE(tree.fs.DirFileReadOnly("C:\\FILES\\DIR1"));
  EXPECT_EQ(old_dir, tree.File("/c/FILES/FROZEN"));
  EXPECT_FALSE(tree.host.Exists("/c/FILES/FROZEN.BAK"));
  // Read-only protects the DIR file and stops its backup, but the header file is still made.
  EXPECT_TRUE(tree.host.Exists("/c/FILES/VORLA/FROZEN.VRL"));
  const std::vector<std::string> log = tree.LogEntries();
  EXPECT_NE(
      std::find(log.begin(), log.end(), "     **** Read Only, Not Rewritten C:\\FILES\\FROZEN"),
      log.end())
      << testing::PrintToString(log);
}
