/*
 * Exercises the replacement of a DOS listing file by new content, from snapshot through temporary
 * file and rename to the final folder sync. A rewrite has a fixed order: take a Snapshot, begin
 * with it, append the content, then Commit, which compares the file with the snapshot before it
 * renames. The first fixture runs on an in-memory host wrapped in a fault injector: the code under
 * test goes through the wrapper, while the tests prepare and inspect the memory directly, so their
 * own access meets no injected fault. The second fixture uses a real temporary folder and real
 * descriptors, because other processes' opens, leases and hard links matter there.
 */
#include "dos/dir_rewrite.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>
#include <vector>

#include "dos/dos_fs.h"
#include "host/posix_host_fs.h"
#include "host/unforeseen_error.h"
#include "support/faulty_host_fs.h"
#include "support/fixed_clock.h"
#include "support/memory_host_fs.h"

namespace {

// Host side of C:\BBS\DIR1: the fixture maps drive C to /srv/c, so the two names must be changed
// together.
constexpr char kDirPath[] = "/srv/c/BBS/DIR1";
// 47 bytes of text in an array of 48, since sizeof counts the closing NUL. Code that writes or
// measures it by sizeof has to subtract one.
constexpr char kOldBytes[] = "HEADER LINE\r\nFILE1.ZIP  1234  01-02-93  First\r\n";
// A moment in 1992, decades before the fixed clock's 2024. ExpectUntouched compares the
// modification time with it, so a file rewritten with identical bytes but a fresh stamp is still
// noticed.
constexpr int64_t kOldTime = 700000000;

class DirRewriteTest : public testing::Test {
 protected:
  // The listing DIR2 is a relative link: from /srv/c/BBS, ../SHARED/DIR2 gives /srv/c/SHARED/DIR2.
  // Its target has the bits 0660 where DIR1 has 0664, so a test can tell that the bits kept are
  // those of the target itself.
  DirRewriteTest() {
    memory_.PutFile(kDirPath, kOldBytes, kOldTime, 0664);
    memory_.PutFile("/srv/c/SHARED/DIR2", kOldBytes, kOldTime, 0660);
    memory_.PutLink("/srv/c/BBS/DIR2", "../SHARED/DIR2");
  }

  // The new content of the maintained form, large enough for several writes.
  std::string NewContent() {
    // The text depends on nothing that varies, so two calls give equal strings. Tests rely on that
    // when they write one result and compare the file with another.
    std::string text = "%C:\\BBS\\VORLA\\DIR1.VRL\r\n";
    while (text.size() < 3 * FileWriter::kBufferSize) {
      text += "FILE1.ZIP  1234  01-02-93  First\r\n";
    }
    return text;
  }

  // Appends line by line, as the listing pass does.
  static void AppendLines(ByteSink& sink, std::string_view content) {
    // Cuts after each line feed. For "ab\ncd" the first find gives 2, so end is 3 and "ab\n" goes
    // out; then find gives npos, the minimum with size() - 1 is 1, end is 2 and the unterminated
    // "cd" goes out whole. The loop condition also keeps size() - 1 from wrapping on an empty
    // view.
    while (!content.empty()) {
      const size_t end = std::min(content.find('\n'), content.size() - 1) + 1;
      sink.Append(content.substr(0, end));
      content.remove_prefix(end);
    }
  }

  // Takes the snapshot itself, immediately before the rewrite. A missing one is thrown, because
  // the fatal ASSERT macros work only in functions that return void.
  DirRewrite::Outcome Rewrite(const char* dos_name, const std::string& content) {
    const std::optional<HostStat> expected = fs_.Snapshot(dos_name);
    if (!expected) throw UnforeseenError{kErrFileNotFound, "no snapshot"};
    return Rewrite(dos_name, *expected, content);
  }
  // For callers that need the snapshot taken earlier, for instance before a fault is set or the
  // host calls are recorded, so that the snapshot's own calls are neither failed nor counted.
  DirRewrite::Outcome Rewrite(const char* dos_name, const HostStat& expected,
                              const std::string& content) {
    // Held as the maintained pass holds it: opened since `expected` was taken.
    std::unique_ptr<HostFile> held;
    // Opened through the fault injector, so it counts as one of the opens. The path is fixed, so
    // hold_ may be set only while the rewrite is of DIR1.
    if (hold_) {
      EXPECT_EQ(0, faulty_.Open(kDirPath, OpenMode::kRead, 0, &held));
    }
    auto rewrite = fs_.BeginDirRewrite(dos_name, expected);
    AppendLines(*rewrite, content);
    // The window between the last appended line and the commit's check: the snapshot is already
    // taken and the temporary filled, so a change made here must be found by Commit.
    if (before_commit_) before_commit_();
    return rewrite->Commit(std::move(held));
  }

  // Walks the whole tree rather than one folder, since the temporary of a linked file lies beside
  // the link's target and not beside the link.
  bool NoTemporaryLeft() {
    for (const std::string& path : memory_.Entries("/")) {
      if (path.find(kTempSuffix) != std::string::npos) return false;
    }
    return true;
  }

  // Compares bytes, modification time and leftovers. A failed ASSERT here leaves only this helper;
  // the calling test runs on.
  void ExpectUntouched(const std::string& path = kDirPath) {
    EXPECT_EQ(kOldBytes, memory_.GetFile(path));
    HostStat st;
    ASSERT_EQ(0, memory_.Stat(path, &st));
    EXPECT_EQ(kOldTime, st.mtime);
    EXPECT_TRUE(NoTemporaryLeft());
  }

  // Goes straight to the memory host, past the fault injector. It can therefore be called from
  // inside a hook without setting the hook off again or changing the call counts.
  void AppendToHostFile(const std::string& path, const std::string& bytes) {
    std::unique_ptr<HostFile> f;
    ASSERT_EQ(0, memory_.Open(path, OpenMode::kAppend, 0644, &f));
    ASSERT_EQ(0, f->Write(bytes.data(), bytes.size()));
  }

  // Members are constructed in the order they are declared, and here each layer is built from the
  // ones above it: clock, memory host, fault injector, then the file system under test. Reordering
  // them would pass on objects that do not exist yet.
  FixedClock clock_{2024, 3, 9, 13, 45, 51};
  MemoryHostFs memory_{clock_};
  FaultyHostFs faulty_{memory_};
  DosFs fs_{faulty_, clock_, *ParseDriveMap("C: /srv/c", nullptr), "/run"};
  // Runs once per Rewrite when set; left empty, nothing happens between append and commit. It
  // stays set until it is assigned again, so a test that goes on to an undisturbed rewrite has to
  // clear it.
  std::function<void()> before_commit_;
  bool hold_ = false;  // Commit gets the DIR file held open (kDirPath only)
};

// The lower-case name has to find the upper-case file. Commit syncs the file's data itself, once,
// but leaves the folder to SyncFolders, which is why the folder count is 0 before that call and 1
// after it.
TEST_F(DirRewriteTest, ReplacesTheFileDurablyAndKeepsItsBits) {
  const std::string content = NewContent();
  EXPECT_EQ(DirRewrite::Outcome::kReplaced, Rewrite("c:\\bbs\\dir1", content));
  EXPECT_EQ(content, memory_.GetFile(kDirPath));
  HostStat st;
  ASSERT_EQ(0, memory_.Stat(kDirPath, &st));
  EXPECT_EQ(0664u, st.mode);
  EXPECT_EQ(1, faulty_.calls(HostOp::kSync));
  EXPECT_EQ(0, faulty_.calls(HostOp::kSyncDir));  // the folder is synced with its others
  fs_.SyncFolders();
  EXPECT_EQ(1, faulty_.calls(HostOp::kSyncDir));
  EXPECT_TRUE(NoTemporaryLeft());
}

// Three rewrites touch two folders, BBS and SHARED, so two folder syncs are due and not three.
TEST_F(DirRewriteTest, FoldersAreSyncedOnceForAllTheirRewrites) {
  // DIR1 and DIR3 share a folder; DIR2 is a link into another one.
  memory_.PutFile("/srv/c/BBS/DIR3", kOldBytes, kOldTime, 0664);
  for (const char* name : {"c:\\bbs\\dir1", "c:\\bbs\\dir3", "c:\\bbs\\dir2"}) {
    EXPECT_EQ(DirRewrite::Outcome::kReplaced, Rewrite(name, NewContent())) << name;
  }
  EXPECT_EQ(0, faulty_.calls(HostOp::kSyncDir));
  faulty_.Fail(HostFault(HostOp::kSyncDir, EIO));
  try {
    fs_.SyncFolders();
    FAIL() << "no error";
  } catch (const UnforeseenError& e) {
    EXPECT_EQ(kErrDeviceIo, e.number);
  }
  faulty_.ClearFaults();
  // How many syncs were tried before the error is left open, so the count is read here and the
  // next expectations are relative to it: two more for the retry, and then none, because a folder
  // that was synced is no longer due.
  const int failed = faulty_.calls(HostOp::kSyncDir);
  fs_.SyncFolders();  // both folders are still due after the failure
  EXPECT_EQ(failed + 2, faulty_.calls(HostOp::kSyncDir));
  fs_.SyncFolders();
  EXPECT_EQ(failed + 2, faulty_.calls(HostOp::kSyncDir));
}

// Records where the temporary is opened. It has to lie beside the link's target: a rename works
// only within one file system, and a rename onto the link's own name would replace the link.
TEST_F(DirRewriteTest, ALinkedDirFileHasItsTargetReplacedAndTheLinkStays) {
  std::string temp_folder;
  faulty_.SetHook([&](HostOp op, const std::string& path) {
    if (op == HostOp::kOpen && path.find(kTempSuffix) != std::string::npos) temp_folder = path;
  });
  EXPECT_EQ(DirRewrite::Outcome::kReplaced, Rewrite("C:\\BBS\\DIR2", "maintained\r\n"));
  // The path may be built through the link, as in /srv/c/BBS/../SHARED/DIR2. Normalising turns
  // that into /srv/c/SHARED/DIR2, so the comparison is of places and not of spellings.
  const auto normal = [](const std::string& path) {
    return std::filesystem::path(path).lexically_normal().string();
  };
  EXPECT_EQ(std::string("/srv/c/SHARED/DIR2") + kTempSuffix, normal(temp_folder));
  EXPECT_EQ("maintained\r\n", memory_.GetFile("/srv/c/SHARED/DIR2"));
  std::string target;
  ASSERT_EQ(0, memory_.FollowLink("/srv/c/BBS/DIR2", &target));
  EXPECT_EQ("/srv/c/SHARED/DIR2", normal(target));  // still a link to the same file
  HostStat st;
  ASSERT_EQ(0, memory_.Stat("/srv/c/SHARED/DIR2", &st));
  EXPECT_EQ(0660u, st.mode);
}

// Drive C covers /srv/c, and /data lies beyond it. Two ways lead there, the last name being a link
// and a folder on the way being one, and both have to be recognised.
TEST_F(DirRewriteTest, ADirFileOutOfTheBoardIsNeverReplaced) {
  // Through its own link, and through a linked folder.
  memory_.PutFile("/data/real/DIR3", kOldBytes, kOldTime, 0664);
  memory_.PutLink("/srv/c/BBS/DIR3", "/data/real/DIR3");
  memory_.PutLink("/srv/c/OUT", "/data/real");
  // The counterpart: DIR1 is a plain file and DIR2 is a link whose target is still under /srv/c,
  // so being a link is not in itself a reason for refusal.
  EXPECT_FALSE(fs_.DirFileLinkedOutside("C:\\BBS\\DIR1"));
  EXPECT_FALSE(fs_.DirFileLinkedOutside("C:\\BBS\\DIR2"));
  for (const char* name : {"C:\\BBS\\DIR3", "C:\\OUT\\DIR3"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(fs_.DirFileLinkedOutside(name));
    EXPECT_THROW(Rewrite(name, "maintained\r\n"), UnforeseenError);
    EXPECT_EQ(kOldBytes, memory_.GetFile("/data/real/DIR3"));
    EXPECT_TRUE(NoTemporaryLeft());
  }
}

// The outcome is a return value and not an exception, for a change by someone else is an expected
// event. The other party's version must survive exactly, hence the bytes expected after each
// change.
TEST_F(DirRewriteTest, ADirFileChangedSinceTheBackupIsNotReplaced) {
  struct Case {
    const char* label;
    std::function<void()> change;
    std::string bytes_after;
  };
  const std::string appended = std::string(kOldBytes) + "NEW.ZIP  1  03-09-24  upload\r\n";
  // The third change is the hard one to notice: the other file has the same size and the same
  // modification time as the snapshot, so comparing those two values alone would let the rewrite
  // overwrite it.
  const Case kCases[] = {
      {"an upload appended",
       [&] { AppendToHostFile(kDirPath, "NEW.ZIP  1  03-09-24  upload\r\n"); }, appended},
      {"touched", [&] { memory_.SetModTime(kDirPath, kOldTime + 2); }, kOldBytes},
      {"replaced by another file of the same size",
       [&] {
         memory_.PutFile("/srv/c/BBS/OTHER", kOldBytes, kOldTime);
         memory_.Rename("/srv/c/BBS/OTHER", kDirPath);
       },
       kOldBytes},
  };
  // Opened by the commit, or held open by its caller since the backup: the held file is
  // the old one, whatever its name holds now.
  for (const bool hold : {false, true}) {
    hold_ = hold;
    for (const Case& c : kCases) {
      SCOPED_TRACE(testing::Message() << c.label << (hold ? ", held" : ""));
      // Puts the old state back before Rewrite takes its snapshot; otherwise the change of the
      // case before would already be part of what the commit expects.
      memory_.PutFile(kDirPath, kOldBytes, kOldTime, 0664);
      before_commit_ = c.change;
      EXPECT_EQ(DirRewrite::Outcome::kChangedMeanwhile, Rewrite("C:\\BBS\\DIR1", NewContent()));
      EXPECT_EQ(c.bytes_after, memory_.GetFile(kDirPath));
      EXPECT_TRUE(NoTemporaryLeft());
    }
    memory_.PutFile(kDirPath, kOldBytes, kOldTime, 0664);
    // A file removed in the meantime also counts as changed. It must not come back: the commit may
    // neither throw nor create the name anew.
    before_commit_ = [&] { memory_.Remove(kDirPath); };
    EXPECT_EQ(DirRewrite::Outcome::kChangedMeanwhile, Rewrite("C:\\BBS\\DIR1", NewContent()));
    EXPECT_FALSE(memory_.Exists(kDirPath));
    EXPECT_TRUE(NoTemporaryLeft());
  }
  // Unchanged: replaced, and the held file is the one the commit keeps across the rename.
  before_commit_ = nullptr;
  memory_.PutFile(kDirPath, kOldBytes, kOldTime, 0664);
  // hold_ is still true from the last round of the loop. With the counts reset, the two opens
  // expected below are the held one and the temporary; a commit that opened the DIR file again
  // would make three.
  faulty_.ResetCounts();
  EXPECT_EQ(DirRewrite::Outcome::kReplaced, Rewrite("C:\\BBS\\DIR1", NewContent()));
  EXPECT_EQ(NewContent(), memory_.GetFile(kDirPath));
  EXPECT_EQ(2, faulty_.calls(HostOp::kOpen));  // the held file and the temporary
}

// Each row breaks one kind of host call and gives the error number the caller must then see.
// Whatever the step, the old bytes and the old time have to remain and the temporary has to go.
TEST_F(DirRewriteTest, AnyFailureLeavesTheDirFileByteIdentical) {
  struct Case {
    const char* label;
    HostFault fault;
    int number;
  };
  // Allow sets how many bytes pass before writes fail: one buffer and nine bytes ends inside the
  // second buffer, which the content of at least three buffers is sure to reach. From(2) fails
  // from the second call on. Path and Mode narrow a fault to the temporary or to the old file, so
  // that it does not strike at an earlier step.
  const Case kCases[] = {
      {"disk full in the first write", HostFault(HostOp::kWrite, ENOSPC).Allow(0), kErrDiskFull},
      {"disk full later", HostFault(HostOp::kWrite, ENOSPC).Allow(FileWriter::kBufferSize + 9),
       kErrDiskFull},
      {"write denied", HostFault(HostOp::kWrite, EACCES).From(2), kErrPermissionDenied},
      {"sync", HostFault(HostOp::kSync, EIO), kErrDeviceIo},
      {"close", HostFault(HostOp::kClose, EDQUOT).Path(kTempSuffix), kErrDiskFull},
      {"old file not opened", HostFault(HostOp::kOpen, EMFILE).Mode(OpenMode::kRead),
       kErrTooManyFiles},
      {"old file not examined", HostFault(HostOp::kStat, EIO).Path("DIR1"), kErrDeviceIo},
      {"bits not set", HostFault(HostOp::kSetMode, EPERM), kErrPermissionDenied},
      {"rename refused", HostFault(HostOp::kRename, EACCES), kErrPermissionDenied},
      {"rename across devices", HostFault(HostOp::kRename, EXDEV), kErrDeviceIo},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    memory_.PutFile(kDirPath, kOldBytes, kOldTime, 0664);
    // Taken while no fault is set. The row that fails the examination of DIR1 would otherwise
    // break the snapshot and never reach the commit.
    const std::optional<HostStat> expected = fs_.Snapshot("C:\\BBS\\DIR1");
    ASSERT_TRUE(expected);
    faulty_.ClearFaults();
    faulty_.Fail(c.fault);
    try {
      auto rewrite = fs_.BeginDirRewrite("C:\\BBS\\DIR1", *expected);
      AppendLines(*rewrite, NewContent());
      // Called without a held file, so the commit has to open the old file itself; the row about
      // the failed read open depends on that.
      rewrite->Commit();
      // Records the failure without returning, unlike FAIL, so the remaining rows still run.
      ADD_FAILURE() << "no error";
    } catch (const UnforeseenError& e) {
      EXPECT_EQ(c.number, e.number);
    }
    // Comes after the try block on purpose: the rewrite is destroyed at the block's end with the
    // fault still in force, so the temporary has to be cleared away under the same conditions that
    // broke the commit.
    faulty_.ClearFaults();
    ExpectUntouched();
  }
}

// A first, undisturbed rewrite records its host calls; then the rewrite is repeated once for each
// recorded call with just that call failing. Steps added to the rewrite later are covered without
// a change here.
TEST_F(DirRewriteTest, AFailureAtEveryCallLeavesTheOldOrTheNewFileWhole) {
  const std::string content = NewContent();
  std::vector<HostOp> sequence;
  std::optional<HostStat> expected = fs_.Snapshot("C:\\BBS\\DIR1");
  // Set after the snapshot, so the recording starts with the rewrite itself. The loop below
  // likewise takes its snapshot before it sets the fault, which keeps the occurrence numbers in
  // step.
  faulty_.SetHook([&](HostOp op, const std::string&) { sequence.push_back(op); });
  ASSERT_EQ(DirRewrite::Outcome::kReplaced, Rewrite("C:\\BBS\\DIR1", *expected, content));
  faulty_.SetHook(nullptr);
  // Guards the loop: with an empty or very short recording it would pass while testing next to
  // nothing.
  ASSERT_GT(sequence.size(), 10u);
  std::map<HostOp, int> seen;
  for (size_t i = 0; i < sequence.size(); ++i) {
    // Turns a position into "the nth call of its kind". If the recording were open, write, write,
    // then position 2 would give the second write, and From(2).Times(1) would fail that one and no
    // other.
    const int nth = ++seen[sequence[i]];
    SCOPED_TRACE(testing::Message() << "call " << i << ", kind " << static_cast<int>(sequence[i])
                                    << ", occurrence " << nth);
    memory_.PutFile(kDirPath, kOldBytes, kOldTime, 0664);
    expected = fs_.Snapshot("C:\\BBS\\DIR1");
    faulty_.ClearFaults();
    faulty_.Fail(HostFault(sequence[i], EIO).From(nth).Times(1));
    try {
      // The outcome is not checked, because a failure may strike after the rename or in a step the
      // rewrite can do without. What counts is that the file is whole, and that an error, if
      // thrown, has the right number.
      Rewrite("C:\\BBS\\DIR1", *expected, content);
    } catch (const UnforeseenError& e) {
      EXPECT_EQ(kErrDeviceIo, e.number);
    }
    faulty_.ClearFaults();
    const std::optional<std::string> now = memory_.GetFile(kDirPath);
    // A missing file gives an empty optional, which equals neither text, so this also rules out a
    // moment in which the name holds nothing.
    EXPECT_TRUE(now == kOldBytes || now == content);
    EXPECT_TRUE(NoTemporaryLeft());
  }
}

// Destroying a rewrite that was never committed has to remove its temporary. The inner block ends
// the object's life before the check.
TEST_F(DirRewriteTest, WithoutCommitNothingIsReplaced) {
  {
    const std::optional<HostStat> expected = fs_.Snapshot("C:\\BBS\\DIR1");
    auto rewrite = fs_.BeginDirRewrite("C:\\BBS\\DIR1", *expected);
    rewrite->Append(NewContent());
  }
  ExpectUntouched();
  // Only the opening of a new file fails, and that happens in BeginDirRewrite: the caller learns
  // of it before it has produced any content. The snapshot creates nothing, so it still succeeds.
  faulty_.Fail(HostFault(HostOp::kOpen, EACCES).Mode(OpenMode::kCreateNew));
  const std::optional<HostStat> expected = fs_.Snapshot("C:\\BBS\\DIR1");
  EXPECT_THROW(fs_.BeginDirRewrite("C:\\BBS\\DIR1", *expected), UnforeseenError);
  ExpectUntouched();
}

// The hook runs after the commit has compared the file with its snapshot, so that comparison
// cannot see the append. The commit has to look at the old file again after the rename and add the
// extra bytes behind the new content, once.
TEST_F(DirRewriteTest, AnAppendInTheInstantOfTheRenameIsCarriedOver) {
  const std::string upload = "LATE.ZIP  99  03-09-24  landed during the rename\r\n";
  faulty_.SetHook([&](HostOp op, const std::string&) {
    if (op == HostOp::kRename) AppendToHostFile(kDirPath, upload);
  });
  const std::string content = NewContent();
  EXPECT_EQ(DirRewrite::Outcome::kReplaced, Rewrite("C:\\BBS\\DIR1", content));
  EXPECT_EQ(content + upload, memory_.GetFile(kDirPath));
  EXPECT_TRUE(NoTemporaryLeft());
}

}  // namespace

TEST_F(DirRewriteTest, TheNewFileTakesTheOldOnesOwnerOrNothingIsReplaced) {
  ASSERT_EQ(0, memory_.SetOwner(kDirPath, 1000, 50));
  EXPECT_EQ(DirRewrite::Outcome::kReplaced, Rewrite("C:\\BBS\\DIR1", NewContent()));
  HostStat st;
  ASSERT_EQ(0, memory_.Stat(kDirPath, &st));
  EXPECT_EQ(1000u, st.uid);
  EXPECT_EQ(50u, st.gid);
  EXPECT_EQ(0664u, st.mode);

  // A run that may not give files away leaves the DIR file to its owner.
  memory_.PutFile(kDirPath, kOldBytes, kOldTime, 0664);
  ASSERT_EQ(0, memory_.SetOwner(kDirPath, 1000, 50));
  // A refused change of owner is an outcome of its own, not an error: the same EPERM on setting
  // the bits is thrown as permission denied. The replacement is given up before the rename, so the
  // old file keeps its owner and its time.
  faulty_.Fail(HostFault(HostOp::kSetOwner, EPERM));
  EXPECT_EQ(DirRewrite::Outcome::kOwnerNotKept, Rewrite("C:\\BBS\\DIR1", NewContent()));
  ExpectUntouched();
}

// On the real file system: the host may hold a DIR file open for appending across the run.
class DirRewriteOverPosixTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the six X characters within the string itself, so templ holds the real
    // folder name only after the call.
    std::string templ = (std::filesystem::temp_directory_path() / "vorla-lease-XXXXXX").string();
    ASSERT_NE(nullptr, ::mkdtemp(templ.data()));
    root_ = templ;
    path_ = root_ + "/DIR1";
    std::unique_ptr<HostFile> f;
    ASSERT_EQ(0, host_.Open(path_, OpenMode::kCreate, 0644, &f));
    ASSERT_EQ(0, f->Write(kOldBytes, sizeof kOldBytes - 1));
    ASSERT_EQ(0, f->Close());
    // With no drives mapped, a bare name such as DIR1 is looked up in the run folder, here root_.
    // The wait of 200 ms is also the limit that the tests below measure against, so the two values
    // have to change together.
    fs_ = std::make_unique<DosFs>(host_, clock_, DriveMap{}, root_);
    fs_->SetHeldOpenWait(std::chrono::milliseconds(200));
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  // The two lines written here are exactly kMaintained, since Line adds the carriage return and
  // line feed. The snapshot is taken after the caller opened its held file, if it passes one.
  DirRewrite::Outcome Rewrite(std::unique_ptr<HostFile> held = nullptr) {
    const std::optional<HostStat> expected = fs_->Snapshot("DIR1");
    EXPECT_TRUE(expected.has_value());
    auto rewrite = fs_->BeginDirRewrite("DIR1", *expected);
    rewrite->Line("%VORLA\\DIR1.VRL");
    rewrite->Line("FILE1.ZIP  1234  01-02-93  First");
    return rewrite->Commit(std::move(held));
  }
  std::string Bytes() {
    // One read of at most 4096 bytes is enough, as the files in these tests are far shorter; a
    // longer one would come back cut off.
    std::string bytes(4096, '\0');
    std::unique_ptr<HostFile> f;
    EXPECT_EQ(0, host_.Open(path_, OpenMode::kRead, 0, &f));
    size_t got = 0;
    EXPECT_EQ(0, f->Read(bytes.data(), bytes.size(), &got));
    bytes.resize(got);
    return bytes;
  }
  static void Write(HostFile& file, std::string_view bytes) {
    ASSERT_EQ(0, file.Write(bytes.data(), bytes.size()));
  }

  std::string root_, path_;
  PosixHostFs host_;
  FixedClock clock_{2024, 3, 9, 13, 45, 51};
  std::unique_ptr<DosFs> fs_;
};

const char kMaintained[] = "%VORLA\\DIR1.VRL\r\nFILE1.ZIP  1234  01-02-93  First\r\n";
const char kUpload[] = "NEWUP.ZIP     1  12-24-26  x\r\n";

TEST_F(DirRewriteOverPosixTest, TheRunsOwnOpenOfTheDirFileTakesTheLease) {
  // The open the run read the DIR file through is no other holder: the lease is granted to
  // it, unless a node holds the file too.
  std::unique_ptr<HostFile> held, node;
  // Both handles are open when the rewrite begins. The run's own must not count against it, while
  // the node's append handle must.
  ASSERT_EQ(0, host_.Open(path_, OpenMode::kRead, 0, &held));
  ASSERT_EQ(0, host_.Open(path_, OpenMode::kAppend, 0644, &node));
  EXPECT_EQ(DirRewrite::Outcome::kHeldOpen, Rewrite(std::move(held)));
  ASSERT_EQ(0, node->Close());
  EXPECT_EQ(kOldBytes, Bytes());
  // Commit took over the first handle, so a second attempt needs a new one.
  ASSERT_EQ(0, host_.Open(path_, OpenMode::kRead, 0, &held));
  EXPECT_EQ(DirRewrite::Outcome::kReplaced, Rewrite(std::move(held)));
  EXPECT_EQ(kMaintained, Bytes());
  EXPECT_FALSE(std::filesystem::exists(path_ + kTempSuffix));
}

TEST_F(DirRewriteOverPosixTest, AFileHeldOpenForWritingIsLeftAsItStands) {
  // Opened before the run, written after it: the line must reach the DIR file.
  std::unique_ptr<HostFile> node;
  ASSERT_EQ(0, host_.Open(path_, OpenMode::kAppend, 0644, &node));
  EXPECT_TRUE(fs_->DirFileHeldOpen("DIR1"));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(DirRewrite::Outcome::kHeldOpen, Rewrite());
  // The commit has to use up its whole wait before it gives in, since the node might have closed
  // the file in that time.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  // The file was left in place, so the handle opened before the run still leads to the file that
  // bears the name, and the line ends up there.
  Write(*node, kUpload);
  ASSERT_EQ(0, node->Close());
  EXPECT_EQ(std::string(kOldBytes) + kUpload, Bytes());
  EXPECT_FALSE(std::filesystem::exists(path_ + kTempSuffix));

  // Once the node has let go, the next run maintains the file.
  EXPECT_FALSE(fs_->DirFileHeldOpen("DIR1"));
  EXPECT_EQ(DirRewrite::Outcome::kReplaced, Rewrite());
  EXPECT_EQ(kMaintained, Bytes());
}

TEST_F(DirRewriteOverPosixTest, AReaderIsNotWaitedForAndReadsTheOldFileWhole) {
  std::unique_ptr<HostFile> reader;
  ASSERT_EQ(0, host_.Open(path_, OpenMode::kRead, 0, &reader));
  EXPECT_FALSE(fs_->DirFileHeldOpen("DIR1"));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(DirRewrite::Outcome::kReplaced, Rewrite());
  // A reader alone must not make the commit wait: staying under the 200 ms limit shows that the
  // wait was not used up.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  EXPECT_EQ(kMaintained, Bytes());
  // The buffer has 48 bytes for a file of 47, so extra bytes in the old file would be read too and
  // spoil the comparison. The reader's descriptor goes on leading to the old file after its name
  // has passed to the new one.
  std::string seen(sizeof kOldBytes, '\0');
  size_t got = 0;
  ASSERT_EQ(0, reader->ReadAt(0, seen.data(), seen.size(), &got));
  EXPECT_EQ(kOldBytes, seen.substr(0, got));
}

TEST_F(DirRewriteOverPosixTest, AWriterThatOpensAtTheReplaceHasItsLinesCarriedOver) {
  // Just before the rename, a node opens the DIR file for appending; its open reaches the
  // old file, whose lines must all reach the new one.
  FaultyHostFs faulty(host_);
  DosFs fs(faulty, clock_, DriveMap{}, root_);
  fs.SetHeldOpenWait(std::chrono::milliseconds(2000));
  std::thread node;
  faulty.SetHook([&](HostOp op, const std::string& path) {
    // Acts on the first rename of the temporary only. Without the joinable test a second such
    // rename would assign to a running thread, which ends the program.
    if (op != HostOp::kRename || node.joinable() || path.find(kTempSuffix) == std::string::npos)
      return;
    node = std::thread([&] {
      // As a node opens: a blocking open, which waits while the run holds its lease.
      const int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
      if (fd < 0) return;
      // Long after the replace: the line lands in the old file, the node's own.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      EXPECT_EQ(static_cast<ssize_t>(sizeof kUpload - 1), ::write(fd, kUpload, sizeof kUpload - 1));
      ::close(fd);
    });
    // Holds the rename back for a moment so that the node's open is under way, and has found the
    // old file by its name, before that name changes hands.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  });
  const std::optional<HostStat> expected = fs.Snapshot("DIR1");
  ASSERT_TRUE(expected.has_value());
  auto rewrite = fs.BeginDirRewrite("DIR1", *expected);
  rewrite->Line("%VORLA\\DIR1.VRL");
  rewrite->Line("FILE1.ZIP  1234  01-02-93  First");
  EXPECT_EQ(DirRewrite::Outcome::kReplaced, rewrite->Commit());
  ASSERT_TRUE(node.joinable());
  // The commit does not wait for the node: its old file keeps a name until it is done.
  const std::string hold_over = DirHoldOvers::NameFor(path_, sizeof kOldBytes - 1);
  EXPECT_EQ(0, ::access(hold_over.c_str(), F_OK));
  // The join has to come before Finish: only then is the node's line certain to be in the old file
  // and its descriptor closed, so that nothing is reported as still being written.
  node.join();
  // The run's end carries in what it wrote, and the old file's name goes.
  EXPECT_TRUE(fs.hold_overs().Finish().empty());
  EXPECT_EQ(std::string(kMaintained) + kUpload, Bytes());
  EXPECT_NE(0, ::access(hold_over.c_str(), F_OK));
}

TEST_F(DirRewriteOverPosixTest, WithoutAHoldOverNameAWriterStillWritingAtTheEndIsToldAsLost) {
  // A file system without hard links: the old file cannot keep a name, so what a node
  // writes to it after the run is lost, and the run's end says so.
  FaultyHostFs faulty(host_);
  faulty.Fail(HostFault(HostOp::kLink, EPERM));
  DosFs fs(faulty, clock_, DriveMap{}, root_);
  fs.SetHeldOpenWait(std::chrono::milliseconds(100));
  int node = -1;
  std::thread opener;
  faulty.SetHook([&](HostOp op, const std::string& path) {
    if (op != HostOp::kRename || opener.joinable() || path.find(kTempSuffix) == std::string::npos)
      return;
    // Unlike the node in the test above, this one keeps its descriptor open past the end of the
    // run, which is what Finish has to report.
    opener = std::thread([&] { node = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  });
  const std::optional<HostStat> expected = fs.Snapshot("DIR1");
  ASSERT_TRUE(expected.has_value());
  auto rewrite = fs.BeginDirRewrite("DIR1", *expected);
  rewrite->Line("%VORLA\\DIR1.VRL");
  rewrite->Line("FILE1.ZIP  1234  01-02-93  First");
  EXPECT_EQ(DirRewrite::Outcome::kReplaced, rewrite->Commit());
  ASSERT_TRUE(opener.joinable());
  // The join also makes the descriptor number stored by the thread visible here; node must not be
  // read before it.
  opener.join();
  ASSERT_GE(node, 0);
  // Written after the commit and before Finish: the old file has no name any more, yet its bytes
  // can still be collected through an open descriptor.
  EXPECT_EQ(static_cast<ssize_t>(sizeof kUpload - 1), ::write(node, kUpload, sizeof kUpload - 1));
  const std::vector<DirHoldOvers::StillWritten> still = fs.hold_overs().Finish();
  ASSERT_EQ(1u, still.size());
  EXPECT_EQ("DIR1", still[0].dos_path);
  EXPECT_FALSE(still[0].kept);
  // What it wrote while the run lasted is in.
  EXPECT_EQ(std::string(kMaintained) + kUpload, Bytes());
  ::close(node);
}

TEST_F(DirRewriteOverPosixTest, AsRootTheBoardsOwnerKeepsEveryFileTheRunMakesOrReplaces) {
  // Only a privileged process may give a file to another user, so for an ordinary user the test is
  // skipped and does not fail.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files away";
  ASSERT_EQ(0, ::chown(root_.c_str(), 1000, 50));
  ASSERT_EQ(0, ::chown(path_.c_str(), 1000, 50));
  ASSERT_EQ(0, ::chmod(path_.c_str(), 0664));
  // Covers three ways in which files come into being, a copy, a new folder and a replaced file;
  // made by root, they would belong to root unless the owner were passed on.
  ASSERT_EQ(0, fs_->CopyFile("DIR1", "DIR1.BAK"));
  ASSERT_EQ(0, fs_->MakeDir("VORLA"));
  EXPECT_EQ(DirRewrite::Outcome::kReplaced, Rewrite());
  for (const char* name : {"DIR1", "DIR1.BAK", "VORLA"}) {
    SCOPED_TRACE(name);
    struct stat st;
    ASSERT_EQ(0, ::stat((root_ + "/" + name).c_str(), &st));
    EXPECT_EQ(1000u, st.st_uid);
    EXPECT_EQ(50u, st.st_gid);
  }
  struct stat st;
  ASSERT_EQ(0, ::stat(path_.c_str(), &st));
  // st_mode also holds the file type; the mask leaves only the permission and special bits for the
  // comparison.
  EXPECT_EQ(0664u, st.st_mode & 07777);
}
