/*
 * Checks the layer that lets DOS-style names and DOS-style results work on a host file system:
 * finding names without regard to case, copying, publishing, joining, deleting, and turning host
 * errors into the run's error numbers. As a rule a test prepares files in the memory host, calls
 * DosFs, which reaches that memory through a fault injector, and then inspects the memory
 * directly. DosFs remembers folder listings, protected DIR files and the mapped folders between
 * calls, so the order of calls matters within a test. The later tests cover permissions and links:
 * what a forecast of a write promises, and that writes stay inside the mapped folders and the run
 * folder.
 */
#include "dos/dos_fs.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "dos/published_file.h"
#include "host/unforeseen_error.h"
#include "support/faulty_host_fs.h"
#include "support/fixed_clock.h"
#include "support/memory_host_fs.h"

namespace {

// Drive E has a relative root, which is taken from the run folder: with /run as that folder, E:
// stands for /run/rel/e. A test that uses another run folder moves drive E with it.
DriveMap TestDrives() {
  DriveMapError error;
  return *ParseDriveMap("C: /srv/c\nE: rel/e\n", &error);
}

class DosFsTest : public testing::Test {
 protected:
  // The tree is laid out for name lookup: Files and FILES differ only in case, Empty has mixed
  // case and no bytes, and bbs2 is lower case. Adding a name that matches one of these without
  // regard to case can change what other tests find.
  DosFsTest() {
    memory_.PutDir("/run");
    memory_.PutFile("/srv/c/BBS/DIR1", "entry\r\n", kOldTime);
    memory_.PutFile("/srv/c/BBS/Empty", "");
    memory_.PutFile("/srv/c/Files/a.txt", "in Files");
    memory_.PutFile("/srv/c/FILES/b.txt", "in FILES");
    memory_.PutFile("/srv/c/bbs2/x", "lower-case folder");
    memory_.PutFile("/run/VORLA.CNF", "config");
    memory_.PutFile("/run/rel/e/E.TXT", "drive E");
  }

  // Gives the number of a thrown UnforeseenError, or 0 when the action ends normally. Other
  // exceptions pass through, so they fail the test instead of looking like a result.
  int ErrorOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const UnforeseenError& e) {
      return e.number;
    }
    return 0;
  }

  // Ten seconds before the year 2000, so an error of a day, a month or a year in date handling
  // shows at once. The seconds are even, as DOS can store them.
  static constexpr int64_t kOldTime = 946684800 - 10;  // 1999-12-31 23:59:50
  FixedClock clock_{2024, 3, 9, 13, 45, 51};
  MemoryHostFs memory_{clock_};
  FaultyHostFs faulty_{memory_};
  DosFs fs_{faulty_, clock_, TestDrives(), "/run"};
};

// The expected value is the host path, or nothing when a folder or drive on the way cannot be
// found. A missing last name is no failure, because a file about to be created has to be named
// too.
TEST_F(DosFsTest, TranslatesDosPathsToHostPaths) {
  struct Case {
    std::string dos;
    std::optional<std::string> host;
  };
  // The name with a NUL inside is built with its length of 19 (11 characters, the NUL, 7 more), as
  // a plain literal would end at the NUL. For \files the two folders FILES and Files both match;
  // "I" is 73 and "i" is 105, so FILES comes first, and a.txt is then looked for there alone,
  // although it exists only in Files.
  const Case kCases[] = {
      {"C:\\BBS\\DIR1", "/srv/c/BBS/DIR1"},
      {"c:/bbs/dir1", "/srv/c/BBS/DIR1"},
      {"C:\\BBS\\DIR1   ", "/srv/c/BBS/DIR1"},
      {std::string("C:\\BBS\\DIR1\0GARBAGE", 19), "/srv/c/BBS/DIR1"},
      {"C:\\BBS\\\\DIR1", "/srv/c/BBS/DIR1"},
      {"C:\\BBS\\.\\DIR1", "/srv/c/BBS/DIR1"},
      {"C:\\BBS\\..\\BBS\\DIR1", "/srv/c/BBS/DIR1"},
      {"C:\\..\\BBS\\DIR1", "/srv/c/BBS/DIR1"},  // not above the drive's root
      {"\\BBS\\DIR1", "/srv/c/BBS/DIR1"},        // rooted without a drive: drive C
      {"/bbs2/X", "/srv/c/bbs2/x"},
      {"C:BBS\\DIR1", "/srv/c/BBS/DIR1"},
      {"C:\\", "/srv/c"},
      {"C:", "/srv/c"},
      {"vorla.cnf", "/run/VORLA.CNF"},      // relative: from the current folder
      {"..\\VORLA.CNF", "/run/VORLA.CNF"},  // ".." stops at the current folder, on no drive
      {"..\\..\\run\\VORLA.CNF", std::nullopt},
      {"E:\\e.txt", "/run/rel/e/E.TXT"},                   // a relative drive root
      {"C:\\BBS\\NewFile.Txt", "/srv/c/BBS/NewFile.Txt"},  // missing last name: as written
      {"C:\\files\\b.txt", "/srv/c/FILES/b.txt"},          // first case-blind match in byte order
      {"C:\\files\\a.txt", "/srv/c/FILES/a.txt"},          // ... and only that one
      {"C:\\Files\\a.txt", "/srv/c/Files/a.txt"},          // the exact case first
      {"C:\\BBS\\DIR1.", "/srv/c/BBS/DIR1"},               // DOS ignores dots at the end of a name
      {"c:\\bbs.\\dir1", "/srv/c/BBS/DIR1"},
      {"C:\\BBS\\NEW.", "/srv/c/BBS/NEW"},
      {"C:\\NOPE\\X", std::nullopt},       // missing folder
      {"C:\\BBS\\DIR1\\X", std::nullopt},  // a file is no folder
      {"D:\\X", std::nullopt},             // unmapped drive
      {"", std::nullopt},
      {"   ", std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.dos);
    EXPECT_EQ(c.host, fs_.HostPath(c.dos));
  }
  // From a current folder on a drive, ".." stops at that drive's root.
  DosFs on_drive(faulty_, clock_, TestDrives(), "/srv/c/BBS");
  // From /srv/c/BBS the first ".." reaches /srv/c, the root of drive C. The other two have no
  // effect, and BBS\DIR1 is then found from that root.
  EXPECT_EQ("/srv/c/BBS/DIR1", on_drive.HostPath("..\\..\\..\\BBS\\DIR1"));
  EXPECT_EQ("/srv/c", on_drive.HostPath("..\\..\\.."));
}

// Listings are remembered, so changes made by the run itself have to be entered in them; otherwise
// a file just created would not be found in another case, and a deleted one would still be.
TEST_F(DosFsTest, ListsEachFolderOnceAndSeesTheRunsOwnChanges) {
  EXPECT_EQ("/srv/c/BBS/NEW.TXT", fs_.HostPath("C:\\BBS\\NEW.TXT"));
  EXPECT_EQ("/srv/c/BBS/NEW.TXT", fs_.HostPath("C:\\BBS\\NEW.TXT"));  // asked again
  // Read after the lookups above, which have already caused BBS and the folder above it to be
  // listed. What is counted from here on is due to the calls below.
  const int listings = faulty_.calls(HostOp::kListDir);
  fs_.Create("C:\\BBS\\New.Txt")->Close();
  // Before the file existed the name came back as it was asked for. Now the spelling given to
  // Create is the one found, whatever the case of the question.
  EXPECT_EQ("/srv/c/BBS/New.Txt", fs_.HostPath("C:\\BBS\\NEW.TXT"));
  EXPECT_EQ("/srv/c/BBS/New.Txt", fs_.HostPath("c:\\bbs\\NEW.TXT"));
  EXPECT_EQ(0, fs_.MakeDir("C:\\BBS\\VORLA"));
  EXPECT_EQ("/srv/c/BBS/VORLA/X.VRL", fs_.HostPath("C:\\bbs\\vorla\\X.VRL"));
  EXPECT_TRUE(fs_.DirExists("c:\\bbs\\Vorla"));
  fs_.DeleteFile("C:\\BBS\\NEW.TXT");
  EXPECT_FALSE(memory_.Exists("/srv/c/BBS/New.Txt"));
  // With the file gone there is no spelling left to match, so the name is again returned as
  // written.
  EXPECT_EQ("/srv/c/BBS/new.txt", fs_.HostPath("C:\\BBS\\new.txt"));
  for (int i = 0; i < 10; ++i) fs_.FilePresent("C:\\BBS\\DIR1");
  // Only the new folder was listed since.
  EXPECT_EQ(listings + 1, faulty_.calls(HostOp::kListDir));
}

// A failed listing must not be remembered as an empty folder: the fault strikes once, and the
// second question has to go to the host again.
TEST_F(DosFsTest, AFolderThatCouldNotBeListedIsTriedAgain) {
  faulty_.Fail(HostFault(HostOp::kListDir, EACCES).Path("/srv/c/BBS").Times(1));
  EXPECT_EQ(std::nullopt, fs_.HostPath("C:\\BBS\\dir1"));
  EXPECT_EQ("/srv/c/BBS/DIR1", fs_.HostPath("C:\\BBS\\dir1"));
}

// DIR1 sorts before dir1, as "D" is 68 and "d" is 100, so Dir1 finds DIR1 first. After the
// deletion the second match has to take its place, which means a listing must keep all the names
// that differ only in case.
TEST_F(DosFsTest, RemovingTheFirstCaseBlindMatchFindsTheNext) {
  memory_.PutFile("/srv/c/BBS/dir1", "lower");
  EXPECT_EQ("/srv/c/BBS/DIR1", fs_.HostPath("C:\\BBS\\Dir1"));
  fs_.DeleteFile("C:\\BBS\\DIR1");
  EXPECT_EQ("/srv/c/BBS/dir1", fs_.HostPath("C:\\BBS\\Dir1"));
}

TEST_F(DosFsTest, FilePresentAndFileExists) {
  struct Case {
    const char* name;
    FilePresence presence;
  };
  // A folder counts as missing here, as does a name on an unmapped drive or in a missing folder;
  // none of them raises an error.
  const Case kCases[] = {
      {"C:\\BBS\\DIR1", FilePresence::kData},    {"c:\\bbs\\empty", FilePresence::kEmpty},
      {"C:\\BBS\\NONE", FilePresence::kMissing}, {"C:\\BBS", FilePresence::kMissing},
      {"D:\\BBS\\DIR1", FilePresence::kMissing}, {"C:\\NOPE\\DIR1", FilePresence::kMissing},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.presence, fs_.FilePresent(c.name));
    EXPECT_EQ(c.presence != FilePresence::kMissing, fs_.FileExists(c.name));
  }
  // The numbers behind the names are fixed as well: 1 with data, -1 when empty, 0 when missing.
  // Code that treats the value as a truth value thus takes an empty file as present.
  EXPECT_EQ(1, static_cast<int>(FilePresence::kData));
  EXPECT_EQ(-1, static_cast<int>(FilePresence::kEmpty));
  EXPECT_EQ(0, static_cast<int>(FilePresence::kMissing));
}

TEST_F(DosFsTest, CopyFileKeepsBytesAndTime) {
  const std::string block(4096, 'x');
  memory_.PutFile("/srv/c/BBS/BLOCK", block, kOldTime);
  memory_.PutFile("/srv/c/BBS/BLOCK.BAK", "older backup, longer than nothing");
  faulty_.ResetCounts();
  // The destination already exists with other content, and must end up with the source's bytes
  // only, and with the source's modification time instead of the time of copying.
  EXPECT_EQ(0, fs_.CopyFile("C:\\BBS\\BLOCK", "C:\\BBS\\BLOCK.BAK"));
  EXPECT_EQ(block, memory_.GetFile("/srv/c/BBS/BLOCK.BAK"));
  HostStat st;
  ASSERT_EQ(0, memory_.Stat("/srv/c/BBS/BLOCK.BAK", &st));
  EXPECT_EQ(kOldTime, st.mtime);
  // 4096 bytes must go to the host in no more than one write; a copy in small pieces would show
  // here.
  EXPECT_LE(faulty_.calls(HostOp::kWrite), 1);
  // An empty source still makes a destination. GetFile gives an empty string for it, and not the
  // empty optional of a missing file.
  EXPECT_EQ(0, fs_.CopyFile("C:\\BBS\\EMPTY", "C:\\BBS\\EMPTY.BAK"));
  EXPECT_EQ("", memory_.GetFile("/srv/c/BBS/EMPTY.BAK"));
}

// The codes show how far the copy got: a source that cannot be opened gives 2, 3, 4 or 5 depending
// on the reason, while a failure after that, a read error included, or a destination that cannot
// be reached gives -1.
TEST_F(DosFsTest, CopyFileResultCodes) {
  struct Case {
    const char* label;
    std::optional<HostFault> fault;
    const char* source;
    const char* destination;
    int code;
  };
  const Case kCases[] = {
      {"source missing", {}, "C:\\BBS\\NONE", "C:\\BBS\\NONE.BAK", 2},
      {"source folder missing", {}, "C:\\NOPE\\DIR1", "C:\\BBS\\X.BAK", 3},
      {"source drive unmapped", {}, "D:\\DIR1", "C:\\BBS\\X.BAK", 3},
      {"source is a folder", {}, "C:\\BBS", "C:\\X.BAK", 5},
      {"no handle left", HostFault(HostOp::kOpen, EMFILE).Mode(OpenMode::kRead), "C:\\BBS\\DIR1",
       "C:\\BBS\\DIR1.BAK", 4},
      {"source denied", HostFault(HostOp::kOpen, EACCES).Mode(OpenMode::kRead), "C:\\BBS\\DIR1",
       "C:\\BBS\\DIR1.BAK", 5},
      {"destination folder missing", {}, "C:\\BBS\\DIR1", "C:\\NOPE\\DIR1.BAK", -1},
      {"destination drive unmapped", {}, "C:\\BBS\\DIR1", "D:\\DIR1.BAK", -1},
      {"destination denied", HostFault(HostOp::kOpen, EACCES).Mode(OpenMode::kCreateNew),
       "C:\\BBS\\DIR1", "C:\\BBS\\DIR1.BAK", -1},
      {"disk full", HostFault(HostOp::kWrite, ENOSPC).Allow(3), "C:\\BBS\\DIR1",
       "C:\\BBS\\DIR1.BAK", -1},
      {"read error", HostFault(HostOp::kRead, EIO), "C:\\BBS\\DIR1", "C:\\BBS\\DIR1.BAK", -1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    // Faults stay set until they are cleared, so without this line the rows without a fault of
    // their own would inherit the one before.
    faulty_.ClearFaults();
    if (c.fault) faulty_.Fail(*c.fault);
    EXPECT_EQ(c.code, fs_.CopyFile(c.source, c.destination));
    EXPECT_EQ("entry\r\n", memory_.GetFile("/srv/c/BBS/DIR1"));  // the source is untouched
    // A failed copy leaves no destination that holds part of the source, and no temporary.
    EXPECT_FALSE(memory_.GetFile("/srv/c/BBS/DIR1.BAK"));
    for (const std::string& entry : memory_.Entries()) EXPECT_EQ(entry.find("$$$"), entry.npos);
  }
}

TEST_F(DosFsTest, NoCopyGoesOntoItsSourceOrADirFileAndNoDirFileIsDeleted) {
  memory_.PutFile("/srv/c/BBS/DIR2", "other\r\n");
  // Protection belongs to the file and not to the spelling: afterwards c:\bbs\dir2 is recognised
  // too, and so is the name with a blank at its end that is used below.
  fs_.ProtectDirFile("C:\\BBS\\DIR2");
  EXPECT_TRUE(fs_.IsProtectedDirFile("c:\\bbs\\dir2"));
  EXPECT_FALSE(fs_.IsProtectedDirFile("C:\\BBS\\DIR1"));
  // Refusals of this kind are thrown and not returned as a copy code. DIR1 is not protected, so
  // here it is the rule against copying a file onto itself that applies; in the next line it is
  // the protected destination.
  EXPECT_EQ(kErrPathAccess, ErrorOf([&] { fs_.CopyFile("C:\\BBS\\DIR1", "c:\\bbs\\dir1"); }));
  EXPECT_EQ(kErrPathAccess, ErrorOf([&] { fs_.CopyFile("C:\\BBS\\DIR1", "C:\\BBS\\DIR2"); }));
  EXPECT_EQ(kErrPathAccess, ErrorOf([&] { fs_.DeleteFile("C:\\BBS\\DIR2 "); }));
  EXPECT_EQ("entry\r\n", memory_.GetFile("/srv/c/BBS/DIR1"));
  EXPECT_EQ("other\r\n", memory_.GetFile("/srv/c/BBS/DIR2"));
  // A protected file may still be read: it serves as the source, and the copy is an ordinary file
  // that can be deleted.
  EXPECT_EQ(0, fs_.CopyFile("C:\\BBS\\DIR2", "C:\\BBS\\DIR2.BAK"));
  fs_.DeleteFile("C:\\BBS\\DIR2.BAK");
  EXPECT_FALSE(memory_.Exists("/srv/c/BBS/DIR2.BAK"));
  // The look for the DIR files finds nothing to delete, or a link to delete that leads
  // nowhere.
  memory_.PutLink("/srv/c/BBS/GONE", "NONE");
  faulty_.ResetCounts();
  // A missing name must not lead to a remove call at all, whereas the dangling link is there as a
  // link, and one call removes it.
  fs_.DeleteFile("C:\\BBS\\NONE");
  EXPECT_EQ(0, faulty_.calls(HostOp::kRemove));
  fs_.DeleteFile("C:\\BBS\\GONE");
  EXPECT_EQ(1, faulty_.calls(HostOp::kRemove));
  EXPECT_FALSE(memory_.Exists("/srv/c/BBS/GONE"));
}

TEST(DosFsCopyTest, ACopyAfreshRemovesTheOldCopyButNeverADirFileAndLooksAtItOnce) {
  const std::string source = "/srv/c/BBS/DIR1";
  const std::string copy = "/srv/c/BBS/DIR1.BAK";
  // Each row prepares the place where the copy goes and states the result. The setup function gets
  // the memory host and the file system, since some rows must also register a protected file.
  const struct {
    const char* label;
    std::function<void(MemoryHostFs&, DosFs&)> setup;
    std::optional<HostFault> fault;
    bool onto_dir_file;  // nothing begun, nothing thrown
    int thrown;
    int removals;  // of the old copy
    // What the copy's name holds after the copy (finished when begun): the source's
    // bytes, or what it held before.
    std::optional<std::string> left;
  } kCases[] = {
      {"no old copy", [](MemoryHostFs&, DosFs&) {}, {}, false, 0, 0, "entry\r\n"},
      {"an old copy",
       [&](MemoryHostFs& host, DosFs&) { host.PutFile(copy, "an older copy, longer\r\n"); },
       {},
       false,
       0,
       1,
       "entry\r\n"},
      {"an old copy that cannot be removed",
       [&](MemoryHostFs& host, DosFs&) { host.PutFile(copy, "an older copy\r\n"); },
       HostFault(HostOp::kRemove, EACCES), false, 0, 1, "entry\r\n"},
      {"a DIR file of the run",
       [&](MemoryHostFs& host, DosFs& fs) {
         host.PutFile(copy, "other\r\n");
         fs.ProtectDirFile("C:\\BBS\\DIR1.BAK");
       },
       {},
       true,
       0,
       0,
       "other\r\n"},
      {"a link to a DIR file of the run",
       [&](MemoryHostFs& host, DosFs& fs) {
         host.PutFile("/srv/c/BBS/DIR2", "other\r\n");
         fs.ProtectDirFile("C:\\BBS\\DIR2");
         host.PutLink(copy, "DIR2");
       },
       {},
       true,
       0,
       0,
       "other\r\n"},
      {"a link to the source",
       [&](MemoryHostFs& host, DosFs&) { host.PutLink(copy, "DIR1"); },
       {},
       false,
       0,
       1,
       "entry\r\n"},
      {"a link to the source that cannot be removed",
       [&](MemoryHostFs& host, DosFs&) { host.PutLink(copy, "DIR1"); },
       HostFault(HostOp::kRemove, EACCES), false, kErrPathAccess, 1, "entry\r\n"},
  };
  // The host and the file system are built anew for each row, so remembered listings, protected
  // files and links from one row cannot affect the next.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    FixedClock clock{2024, 3, 9, 13, 45, 51};
    MemoryHostFs memory{clock};
    memory.PutFile(source, "entry\r\n", 946684800);
    FaultyHostFs faulty{memory};
    DosFs fs{faulty, clock, TestDrives(), "/srv/c"};
    c.setup(memory, fs);
    if (c.fault) faulty.Fail(*c.fault);
    int looks = 0, removals = 0;
    // Set after the setup, so looks made while protecting a file are not counted. Removals are
    // counted when they are tried, not when they succeed: the rows with a refused removal expect 1
    // as well.
    faulty.SetHook([&](HostOp op, const std::string& path) {
      if (path == copy && (op == HostOp::kStat || op == HostOp::kFollowLink)) ++looks;
      if (path == copy && op == HostOp::kRemove) ++removals;
    });
    HostStat opened;
    ASSERT_EQ(0, memory.Stat(source, &opened));
    // Starts as the opposite of the expected value, so a call that forgets to set it fails the
    // comparison below.
    bool onto_dir_file = !c.onto_dir_file;
    std::unique_ptr<FileCopy> begun;
    int thrown = 0;
    try {
      begun = fs.BeginCopyAfresh("C:\\BBS\\DIR1", opened, "C:\\BBS\\DIR1.BAK", &onto_dir_file);
    } catch (const UnforeseenError& e) {
      thrown = e.number;
    }
    EXPECT_EQ(c.thrown, thrown);
    // When the call throws, the flag carries no meaning, so it is compared only after a normal
    // return.
    if (thrown == 0) {
      EXPECT_EQ(c.onto_dir_file, onto_dir_file);
    }
    // A copy object is handed out in just one situation: nothing was thrown and the destination is
    // no DIR file. A caller has to test the pointer before it appends.
    EXPECT_EQ(c.thrown == 0 && !c.onto_dir_file, begun != nullptr);
    // One look at the name serves the DIR file check, the removal and the copy onto itself
    // (a link followed: one look at the link, one at what it names).
    EXPECT_LE(looks, 2);
    EXPECT_EQ(c.removals, removals);
    if (begun != nullptr) {
      // Removed before the copy is made: a copy that fails leaves no old one behind.
      EXPECT_EQ(c.fault.has_value(), memory.Exists(copy));
      begun->Append("entry\r\n");
      EXPECT_EQ(0, fs.FinishCopy(*begun));
      HostStat st;
      ASSERT_EQ(0, memory.Stat(copy, &st));
      // The time comes from the source's status handed in at the beginning, so FinishCopy has to
      // set it after the last write.
      EXPECT_EQ(946684800, st.mtime);
    }
    EXPECT_EQ(c.left, memory.GetFile(copy));
    EXPECT_EQ("entry\r\n", memory.GetFile(source));
    for (const std::string& entry : memory.Entries()) EXPECT_EQ(entry.find("$$$"), entry.npos);
  }
}

// The protection is tested at both ends of publishing: when it begins, and again when the finished
// file would take its name, since a DIR file may become known in between.
TEST_F(DosFsTest, NoPublishedFileReplacesADirFile) {
  memory_.PutFile("/srv/c/BBS/DIR2", "other\r\n");
  memory_.PutLink("/srv/c/BBS/MENU", "/srv/c/BBS/DIR2");
  std::unique_ptr<PublishedFile> begun = fs_.Publish("C:\\BBS\\DIR2");
  begun->Line("menu");
  fs_.ProtectDirFile("C:\\BBS\\DIR2");
  // Begun before it was known to be a DIR file: refused when it would take its place.
  EXPECT_EQ(kErrPathAccess, ErrorOf([&] { begun->Close(); }));
  // The refused file still owns its temporary; destroying the object removes it, which the search
  // for leftovers below relies on.
  begun.reset();
  // Named so now, in another case or through a link: refused before anything is written.
  EXPECT_EQ(kErrPathAccess, ErrorOf([&] { fs_.Publish("c:\\bbs\\dir2"); }));
  EXPECT_EQ(kErrPathAccess, ErrorOf([&] { fs_.Publish("C:\\BBS\\MENU"); }));
  EXPECT_EQ("other\r\n", memory_.GetFile("/srv/c/BBS/DIR2"));
  for (const std::string& entry : memory_.Entries()) EXPECT_EQ(entry.find("$$$"), entry.npos);
  // A name that merely begins like the protected one must remain usable.
  std::unique_ptr<PublishedFile> other = fs_.Publish("C:\\BBS\\DIR2.MNU");
  other->Line("menu");
  other->Close();
  EXPECT_EQ("menu\r\n", memory_.GetFile("/srv/c/BBS/DIR2.MNU"));
}

// MakeDir knows just two results, 0 for a folder made and 1 for everything else. An existing
// folder also gives 1, so a caller that only needs the folder to be there has to ask DirExists as
// well.
TEST_F(DosFsTest, MakeDirAndDirExists) {
  EXPECT_EQ(0, fs_.MakeDir("C:\\BBS\\VORLA"));
  EXPECT_EQ(1, fs_.MakeDir("C:\\BBS\\VORLA"));
  EXPECT_EQ(1, fs_.MakeDir("c:\\bbs\\vorla"));
  EXPECT_EQ(1, fs_.MakeDir("C:\\BBS\\DIR1"));
  EXPECT_EQ(1, fs_.MakeDir("C:\\NOPE\\VORLA"));
  EXPECT_EQ(1, fs_.MakeDir("D:\\VORLA"));
  faulty_.Fail(HostFault(HostOp::kMakeDir, EACCES));
  EXPECT_EQ(1, fs_.MakeDir("C:\\BBS\\OTHER"));

  struct Case {
    const char* path;
    bool exists;
  };
  // The bare drive "E:" stands for the root of that drive and so exists, while a file, an unmapped
  // drive and an empty name are no folders.
  const Case kCases[] = {
      {"C:\\BBS\\VORLA", true}, {"c:\\bbs", true},   {"C:\\", true},  {"E:", true},
      {"C:\\BBS\\DIR1", false}, {"C:\\NONE", false}, {"D:\\", false}, {"", false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(c.exists, fs_.DirExists(c.path));
  }
}

TEST_F(DosFsTest, FileDateAndTimeInLocalTimeAndEvenSeconds) {
  // DOS keeps seconds in steps of two: 51 is stored as 25 steps and comes back as 50, which is why
  // the time expected below is not the time set here.
  memory_.PutFile("/srv/c/BBS/STAMPED", "x", FixedClock::EpochOf(2024, 3, 9, 13, 45, 51));
  FileDate date = fs_.GetFileDate("C:\\BBS\\DIR1");
  EXPECT_EQ(12, date.month);
  EXPECT_EQ(31, date.day);
  EXPECT_EQ(1999, date.year);
  FileTimeOfDay time = fs_.GetFileTime("c:\\bbs\\stamped");
  EXPECT_EQ(13, time.hour);
  EXPECT_EQ(45, time.minute);
  EXPECT_EQ(50, time.second);
  // Missing files and folders are reported by -1 in the first field and not by an exception, so
  // callers have to look at month or hour before using the rest.
  EXPECT_EQ(-1, fs_.GetFileDate("C:\\BBS\\NONE").month);
  EXPECT_EQ(-1, fs_.GetFileDate("C:\\BBS").month);
  EXPECT_EQ(-1, fs_.GetFileTime("C:\\BBS\\NONE").hour);
  EXPECT_FALSE(fs_.TestShare());
}

TEST_F(DosFsTest, OpenFailuresCarryTheRunsErrorNumbers) {
  struct Case {
    const char* label;
    std::optional<HostFault> fault;
    std::function<void(DosFs&)> open;
    int number;
  };
  // A missing file and a missing folder must give different numbers, and an unmapped drive counts
  // as a missing folder. The last row goes on to Close, because text held in a buffer may reach
  // the host only then, and the error with it.
  const Case kCases[] = {
      {"missing file", {}, [](DosFs& fs) { fs.OpenLines("C:\\BBS\\NONE"); }, kErrFileNotFound},
      {"missing folder", {}, [](DosFs& fs) { fs.OpenLines("C:\\NOPE\\X"); }, kErrPathNotFound},
      {"unmapped drive", {}, [](DosFs& fs) { fs.OpenLines("D:\\X"); }, kErrPathNotFound},
      {"create in missing folder",
       {},
       [](DosFs& fs) { fs.Create("C:\\NOPE\\X"); },
       kErrPathNotFound},
      {"create on unmapped drive", {}, [](DosFs& fs) { fs.Create("D:\\X"); }, kErrPathNotFound},
      {"create denied", HostFault(HostOp::kOpen, EACCES),
       [](DosFs& fs) { fs.Create("C:\\BBS\\X"); }, kErrPermissionDenied},
      {"append denied", HostFault(HostOp::kOpen, EROFS), [](DosFs& fs) { fs.Append("C:\\BBS\\X"); },
       kErrPermissionDenied},
      {"publish in missing folder",
       {},
       [](DosFs& fs) { fs.Publish("C:\\NOPE\\X"); },
       kErrPathNotFound},
      {"random read of missing file",
       {},
       [](DosFs& fs) { fs.OpenRandom("C:\\BBS\\NONE", DosFs::Access::kRead); },
       kErrFileNotFound},
      {"random in missing folder",
       {},
       [](DosFs& fs) { fs.OpenRandom("C:\\NOPE\\X", DosFs::Access::kReadWrite); },
       kErrPathNotFound},
      {"length of missing file",
       {},
       [](DosFs& fs) { fs.FileLength("C:\\BBS\\NONE"); },
       kErrFileNotFound},
      {"disk full", HostFault(HostOp::kWrite, ENOSPC),
       [](DosFs& fs) {
         auto w = fs.Create("C:\\BBS\\X");
         w->Line("text");
         w->Close();
       },
       kErrDiskFull},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    // The fixture is shared by the rows, so the fault of one row is removed before the next is
    // set; several rows have none and must meet a working host.
    faulty_.ClearFaults();
    if (c.fault) faulty_.Fail(*c.fault);
    EXPECT_EQ(c.number, ErrorOf([&] { c.open(fs_); }));
  }
}

TEST_F(DosFsTest, OpensReadWriteAndCreate) {
  auto writer = fs_.Create("C:\\BBS\\OUT.TXT");
  writer->Line("one");
  writer->Close();
  // Append goes on behind the existing text and finds the file in another case. Where there is no
  // file it makes an empty one, as the NEWLOG line shows.
  auto appender = fs_.Append("c:\\bbs\\out.txt");
  appender->Line("two");
  appender->Close();
  fs_.Append("C:\\BBS\\NEWLOG")->Close();
  EXPECT_EQ("one\r\ntwo\r\n", memory_.GetFile("/srv/c/BBS/OUT.TXT"));
  EXPECT_EQ("", memory_.GetFile("/srv/c/BBS/NEWLOG"));
  // Two lines of three letters, each with a carriage return and a line feed: 5 + 5 = 10 bytes.
  EXPECT_EQ(10u, fs_.FileLength("C:\\BBS\\OUT.TXT"));

  auto lines = fs_.OpenLines("C:\\BBS\\OUT.TXT");
  std::string_view line;
  ASSERT_TRUE(lines->Next(&line));
  EXPECT_EQ("one", line);

  auto random = fs_.OpenRandom("C:\\BBS\\STATS.DAT", DosFs::Access::kReadWrite);
  // Read-write access creates the missing file. Writing two bytes at offset 4 leaves a gap of four
  // zero bytes in front, so the length is 6; reading 8 bytes from 4 then yields 2, and reading
  // behind the end yields 0 without an error.
  random->WriteAt(4, "xy");
  EXPECT_EQ(6u, random->Length());
  char buf[8];
  EXPECT_EQ(2u, random->ReadAt(4, buf, sizeof buf));
  EXPECT_EQ(0u, random->ReadAt(100, buf, sizeof buf));
  random->Close();
  // The length is given explicitly, as the text starts with NUL characters and would otherwise be
  // taken as empty.
  EXPECT_EQ(std::string("\0\0\0\0xy", 6), memory_.GetFile("/srv/c/BBS/STATS.DAT"));

  auto reader = fs_.OpenRandom("C:\\BBS\\DIR1", DosFs::Access::kRead);
  EXPECT_EQ(7u, reader->Length());
  // Writing through a handle opened for reading is refused by an error number of its own, and not
  // as a lack of permission.
  EXPECT_EQ(kErrBadFileMode, ErrorOf([&] { reader->WriteAt(0, "x"); }));
}

// Missing files, folders, unmapped drives and empty names are all passed over in silence. Callers
// that must know whether a file is gone have to check for themselves.
TEST_F(DosFsTest, DeleteFileReportsNothing) {
  fs_.DeleteFile("c:\\bbs\\dir1");
  EXPECT_FALSE(memory_.Exists("/srv/c/BBS/DIR1"));
  fs_.DeleteFile("C:\\BBS\\DIR1");
  fs_.DeleteFile("C:\\BBS");
  fs_.DeleteFile("D:\\X");
  fs_.DeleteFile("");
  EXPECT_TRUE(memory_.Exists("/srv/c/BBS"));
}

TEST_F(DosFsTest, JoinFilesConcatenatesThePiecesAsTheyAre) {
  memory_.PutFile("/run/HEAD.VRL", "head\r\n\x1a");
  memory_.PutFile("/run/TEMP.NDX", "index\r\n");
  memory_.PutFile("/run/ALLFILES", "body");
  memory_.PutFile("/run/ALLFILES.TXT", "the old listing");
  // Pieces are joined byte for byte: the control character 0x1a at the end of the first does not
  // end the reading, "body" gets no line end added, and the two pieces that do not exist are
  // skipped. The previous output is replaced, not extended.
  fs_.JoinFiles({"HEAD.VRL", "temp.ndx", "NOPE\\X.END", "allfiles", "ALLFILES.END"},
                "ALLFILES.TXT");
  EXPECT_EQ(
      "head\r\n\x1a"
      "index\r\nbody",
      memory_.GetFile("/run/ALLFILES.TXT"));
  // With no piece present the result is an empty file, not a missing one, so later steps can open
  // it.
  fs_.JoinFiles({"NONE1", "NONE2"}, "EMPTY.TXT");
  EXPECT_EQ("", memory_.GetFile("/run/EMPTY.TXT"));
  // The search for leftovers comes after this call, since spare files may be kept until then.
  fs_.RemoveSpares();
  for (const std::string& path : memory_.Entries("/run")) {
    EXPECT_EQ(std::string::npos, path.find(kTempSuffix)) << path;
  }
}

TEST_F(DosFsTest, AFailedJoinLeavesThePreviousResult) {
  memory_.PutFile("/run/A", std::string(1000, 'a'));
  memory_.PutFile("/run/ALLFILES.TXT", "the old listing");
  // 100 of 1000 bytes are accepted, so the join breaks off in the middle of its output. The old
  // result must still be whole, which requires the new one to be written under another name first.
  faulty_.Fail(HostFault(HostOp::kWrite, ENOSPC).Allow(100));
  EXPECT_EQ(kErrDiskFull, ErrorOf([&] { fs_.JoinFiles({"A"}, "ALLFILES.TXT"); }));
  EXPECT_EQ("the old listing", memory_.GetFile("/run/ALLFILES.TXT"));
  EXPECT_FALSE(memory_.Exists(std::string("/run/ALLFILES.TXT") + kTempSuffix));
}

TEST_F(DosFsTest, AJoinPieceThatIsThereButCannotBeReadFailsTheJoin) {
  memory_.PutFile("/run/HEAD", "head|");
  memory_.PutFile("/run/BODY", "body|");
  struct Case {
    const char* label;
    HostFault fault;
    int number;
  };
  // The faults are tied to BODY, the second piece, so HEAD has been dealt with by then. Leaving
  // out a piece that exists but cannot be read would give a listing that looks complete, so it has
  // to be an error instead.
  const Case kCases[] = {
      {"no permission", HostFault(HostOp::kOpen, EACCES).Path("BODY").Mode(OpenMode::kRead), 70},
      {"no descriptor left", HostFault(HostOp::kOpen, EMFILE).Path("BODY").Mode(OpenMode::kRead),
       67},
      {"device error on read", HostFault(HostOp::kRead, EIO).Path("BODY"), 57},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    memory_.PutFile("/run/ALLFILES.TXT", "the old listing");
    faulty_.ClearFaults();
    faulty_.Fail(c.fault);
    EXPECT_EQ(c.number, ErrorOf([&] { fs_.JoinFiles({"HEAD", "BODY"}, "ALLFILES.TXT"); }));
    EXPECT_EQ("the old listing", memory_.GetFile("/run/ALLFILES.TXT"));
  }
  // A piece that is not there adds nothing, nor does one in a folder that is not there.
  faulty_.ClearFaults();
  fs_.JoinFiles({"HEAD", "NOPIECE", "NOFOLDER\\X", "BODY"}, "ALLFILES.TXT");
  EXPECT_EQ("head|body|", memory_.GetFile("/run/ALLFILES.TXT"));
}

}  // namespace

// What ForeseeWrite says of a file is what the run's own open, publish or folder creation
// then meets.
TEST_F(DosFsTest, ForeseeWriteAgreesWithTheWriteItself) {
  // Switches on the checking of permission bits in the memory host; the rows with modes 0444 and
  // 0555 depend on it.
  memory_.set_permissions_enforced(true);
  memory_.PutFile("/srv/c/BBS/LOCKED", "x", std::nullopt, 0444);
  memory_.PutDir("/srv/c/RO");
  ASSERT_EQ(0, memory_.SetMode("/srv/c/RO", 0555));
  // Out of the board: a folder, and a file in a folder nobody may write.
  memory_.PutFile("/out/F", "outside");
  // The mode is set after the file F was put in. G is added later straight through the memory
  // host, to serve as a target that may not be written even though the link to it can be replaced.
  ASSERT_EQ(0, memory_.SetMode("/out", 0555));
  memory_.PutLink("/srv/c/OUT", "/out");
  memory_.PutLink("/srv/c/MENU", "/out/F");
  memory_.PutFile("/out/G", "outside, nobody may write it", std::nullopt, 0444);
  memory_.PutLink("/srv/c/WORK", "/out/G");
  struct Case {
    const char* name;
    WriteWay way;
    int error;
    const char* reason;
  };
  // The rows share one file system and do write to it, so their order matters: the row that
  // publishes over LOCKED comes after the two that need it as a read-only file. Publishing works
  // there because replacing a name takes permission on the folder and not on the file.
  const Case kCases[] = {
      {"C:\\BBS\\NEW.TXT", WriteWay::kInPlace, 0, ""},
      {"  ", WriteWay::kInPlace, 76, "the name is blank"},
      {"D:\\X.TXT", WriteWay::kBeside, 76, "drive D: is not mapped"},
      {"\\NOPE\\X.TXT", WriteWay::kReadWrite, 76, "the folder \\NOPE does not exist"},
      {"C:\\BBS\\DIR1\\X", WriteWay::kInPlace, 76, "the folder C:\\BBS\\DIR1 does not exist"},
      {"C:\\BBS", WriteWay::kInPlace, 75, "a folder stands where the file goes"},
      {"c:\\files", WriteWay::kBeside, 75, "a folder stands where the file goes"},
      {"C:\\BBS\\LOCKED", WriteWay::kInPlace, 70, "no permission to write it"},
      {"C:\\BBS\\LOCKED", WriteWay::kReadWrite, 70, "no permission to read and write it"},
      {"C:\\RO\\NEW.TXT", WriteWay::kReadWrite, 70, "no permission to make files in its folder"},
      {"C:\\RO\\NEW.TXT", WriteWay::kBeside, 70, "no permission to make files in its folder"},
      {"C:\\BBS\\LOCKED", WriteWay::kBeside, 0, ""},  // its folder takes the new version
      {"C:\\BBS\\VORLA", WriteWay::kFolder, 0, ""},
      {"C:\\BBS\\DIR1", WriteWay::kFolder, 76, "a file stands where the folder goes"},
      {"C:\\RO\\VORLA", WriteWay::kFolder, 70, "the folder cannot be made: no permission"},
      {"C:\\OUT\\X.TXT", WriteWay::kInPlace, 75, "a link leads its folder out"},
      {"C:\\OUT\\F", WriteWay::kBeside, 75, "a link leads its folder out"},
      {"C:\\MENU", WriteWay::kBeside, 0, ""},  // the link gives way to the file
      {"C:\\WORK", WriteWay::kInPlace, 0, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The forecast is asked for before the write is tried, as the write itself changes what a
    // later forecast would find.
    const WriteForesight f = fs_.ForeseeWrite(c.name, c.way);
    EXPECT_EQ(c.error, f.error);
    // The reason need only contain the text of the row, so an empty text matches anything; for
    // rows without an error the number alone decides.
    EXPECT_NE(f.reason.find(c.reason), std::string::npos) << f.reason;
    int met = 0;
    switch (c.way) {
      case WriteWay::kInPlace:
        met = ErrorOf([&] { fs_.Create(c.name)->Close(); });
        break;
      case WriteWay::kReadWrite:
        met = ErrorOf([&] { fs_.OpenRandom(c.name, DosFs::Access::kReadWrite)->Close(); });
        break;
      case WriteWay::kBeside:
        met = ErrorOf([&] { fs_.Publish(c.name)->Close(); });
        break;
      case WriteWay::kFolder:
        // MakeDir returns no error number, so a failure is given the forecast's own number and the
        // comparison below cannot tell more than success from failure. The check of DirExists
        // therefore confirms the result itself. A folder that already exists counts as success.
        met = fs_.DirExists(c.name) || fs_.MakeDir(c.name) == 0 ? 0 : f.error;
        EXPECT_EQ(c.error == 0, fs_.DirExists(c.name));
        break;
    }
    EXPECT_EQ(c.error, met);
  }
  EXPECT_EQ(kErrPathAccess, fs_.ForeseeWrite("C:\\OUT", WriteWay::kFolder).error);
  // MENU and WORK were links to these files and have been written in the rows above. The links
  // gave way, so their targets keep the old text.
  EXPECT_EQ("outside", memory_.GetFile("/out/F"));
  EXPECT_EQ("outside, nobody may write it", memory_.GetFile("/out/G"));
}

// The board is the mapped folders and the run folder; nothing outside it is written, and a
// link is followed only where it leads into it.
TEST_F(DosFsTest, NothingOutsideTheBoardIsWrittenWhateverTheLinks) {
  memory_.PutFile("/out/F", "outside");
  // Guards against comparing paths as plain text: /srv/c2 begins with /srv/c but is another
  // folder. The comparison has to end at a path separator.
  memory_.PutFile("/srv/c2/F", "twin of the drive's folder");
  memory_.PutLink("/srv/c/OUT", "/out");        // a folder out of the board
  memory_.PutLink("/srv/c/TWIN", "/srv/c2/F");  // a name that only begins like the drive's
  // A relative link that climbs out: from /srv/c the two ".." lead to the root, and the rest names
  // /out/F.
  memory_.PutLink("/srv/c/MENU", "../../out/F");
  memory_.PutLink("/run/VORLA.LOG", "/out/F");
  memory_.PutLink("/run/WORK", "/out/GONE");  // leading nowhere
  memory_.PutFile("/srv/c/LOGS/STATS", "kept in the board");
  memory_.PutLink("/run/STATS", "/srv/c/LOGS/STATS");  // into the board: followed
  memory_.PutLink("/run/LIST", "rel/e/LIST");          // into the run folder: followed
  // The error is the number thrown, and 0 also covers calls that refuse without throwing:
  // DeleteFile is silent, while MakeDir and CopyFile return 1 and -1, which the rows check
  // themselves.
  struct Case {
    const char* label;
    std::function<void()> write;
    int error;             // 0: written, in the board
    const char* replaced;  // a link that the written file takes the place of
  };
  const auto publish = [&](const char* name) {
    auto file = fs_.Publish(name);
    file->Line("new");
    file->Close();
  };
  const Case kCases[] = {
      {"published through a link out", [&] { publish("C:\\MENU"); }, 0, "/srv/c/MENU"},
      {"published through a twin's link", [&] { publish("C:\\TWIN"); }, 0, "/srv/c/TWIN"},
      {"published into a linked folder", [&] { publish("C:\\OUT\\F"); }, kErrPathAccess, nullptr},
      {"the run log opened in place",
       [&] { fs_.OpenRandom("VORLA.LOG", DosFs::Access::kReadWrite)->WriteAt(0, "new\r\n"); }, 0,
       "/run/VORLA.LOG"},
      {"a work file created", [&] { fs_.Create("WORK")->Line("new"); }, 0, "/run/WORK"},
      {"a work file in a linked folder", [&] { fs_.Create("C:\\OUT\\W"); }, kErrPathAccess,
       nullptr},
      {"deleted in a linked folder", [&] { fs_.DeleteFile("C:\\OUT\\F"); }, 0, nullptr},
      {"a folder made in a linked folder", [&] { EXPECT_EQ(1, fs_.MakeDir("C:\\OUT\\NEW")); }, 0,
       nullptr},
      {"copied into a linked folder",
       [&] { EXPECT_EQ(-1, fs_.CopyFile("C:\\BBS\\DIR1", "C:\\OUT\\COPY")); }, 0, nullptr},
      {"copied onto a link out", [&] { EXPECT_EQ(0, fs_.CopyFile("C:\\BBS\\DIR1", "C:\\MENU")); },
       0, "/srv/c/MENU"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    // The list of names is taken afresh for each row and compared after it, so a file added or
    // removed outside is noticed even if F keeps its text.
    const std::vector<std::string> outside = memory_.Entries("/out");
    EXPECT_EQ(c.error, ErrorOf(c.write));
    EXPECT_EQ(outside, memory_.Entries("/out"));
    EXPECT_EQ("outside", memory_.GetFile("/out/F"));
    EXPECT_EQ("twin of the drive's folder", memory_.GetFile("/srv/c2/F"));
    if (c.replaced != nullptr) {
      std::string target;
      ASSERT_EQ(0, memory_.FollowLink(c.replaced, &target));
      // For a plain file FollowLink gives back the path it was asked about; for a link it would
      // give the target. Equality therefore shows that the link itself is gone.
      EXPECT_EQ(c.replaced, target);  // a file now, not the link
      EXPECT_TRUE(memory_.GetFile(c.replaced).has_value());
    }
  }
  // Links into the board go on leading where they did; the file there is written.
  fs_.OpenRandom("STATS", DosFs::Access::kReadWrite)->WriteAt(0, "new");
  publish("LIST");
  // "new" has overwritten the first three bytes of "kept in the board", leaving "newt in the
  // board". The rest of the old text shows that the target was opened and changed in place, and
  // not replaced.
  EXPECT_EQ("newt in the board", memory_.GetFile("/srv/c/LOGS/STATS"));
  // The link's target did not exist before, but it leads to a folder within the run folder, so the
  // new file is made there and the link stays.
  EXPECT_EQ("new\r\n", memory_.GetFile("/run/rel/e/LIST"));
  EXPECT_TRUE(fs_.DirFileLinkedOutside("C:\\OUT\\F"));
  EXPECT_FALSE(fs_.DirFileLinkedOutside("C:\\MENU"));  // a file by now
  EXPECT_FALSE(fs_.DirFileLinkedOutside("STATS"));
}
