#include "dos/dir_rewrite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <vector>

#include "dos/dos_fs.h"
#include "dos/unforeseen_error.h"
#include "support/faulty_host_fs.h"
#include "support/fixed_clock.h"
#include "support/memory_host_fs.h"

namespace {

constexpr char kDirPath[] = "/srv/c/BBS/DIR1";
constexpr char kOldBytes[] = "HEADER LINE\r\nFILE1.ZIP  1234  01-02-93  First\r\n";
constexpr int64_t kOldTime = 700000000;

class DirRewriteTest : public testing::Test {
 protected:
  DirRewriteTest() {
    memory_.PutFile(kDirPath, kOldBytes, kOldTime, 0664);
    memory_.PutFile("/data/real/DIR2", kOldBytes, kOldTime, 0660);
    memory_.PutLink("/srv/c/BBS/DIR2", "../../../data/real/DIR2");
  }

  // The new content of the maintained form, large enough for several writes.
  std::string NewContent() {
    std::string text = "%C:\\BBS\\VORLA\\DIR1.VRL\r\n";
    while (text.size() < 3 * FileWriter::kBufferSize) {
      text += "FILE1.ZIP  1234  01-02-93  First\r\n";
    }
    return text;
  }

  // Appends line by line, as the listing pass does.
  static void AppendLines(ByteSink& sink, std::string_view content) {
    while (!content.empty()) {
      const size_t end = std::min(content.find('\n'), content.size() - 1) + 1;
      sink.Append(content.substr(0, end));
      content.remove_prefix(end);
    }
  }

  DirRewrite::Outcome Rewrite(const char* dos_name, const std::string& content) {
    const std::optional<HostStat> expected = fs_.Snapshot(dos_name);
    if (!expected) throw UnforeseenError{kErrFileNotFound, "no snapshot"};
    return Rewrite(dos_name, *expected, content);
  }
  DirRewrite::Outcome Rewrite(const char* dos_name, const HostStat& expected,
                              const std::string& content) {
    auto rewrite = fs_.BeginDirRewrite(dos_name, expected);
    AppendLines(*rewrite, content);
    if (before_commit_) before_commit_();
    return rewrite->Commit();
  }

  bool NoTemporaryLeft() {
    for (const std::string& path : memory_.Entries("/")) {
      if (path.find(kTempSuffix) != std::string::npos) return false;
    }
    return true;
  }

  void ExpectUntouched(const std::string& path = kDirPath) {
    EXPECT_EQ(kOldBytes, memory_.GetFile(path));
    HostStat st;
    ASSERT_EQ(0, memory_.Stat(path, &st));
    EXPECT_EQ(kOldTime, st.mtime);
    EXPECT_TRUE(NoTemporaryLeft());
  }

  void AppendToHostFile(const std::string& path, const std::string& bytes) {
    std::unique_ptr<HostFile> f;
    ASSERT_EQ(0, memory_.Open(path, OpenMode::kAppend, 0644, &f));
    ASSERT_EQ(0, f->Write(bytes.data(), bytes.size()));
  }

  FixedClock clock_{2024, 3, 9, 13, 45, 51};
  MemoryHostFs memory_{clock_};
  FaultyHostFs faulty_{memory_};
  DosFs fs_{faulty_, clock_, *ParseDriveMap("C: /srv/c", nullptr), "/run"};
  std::function<void()> before_commit_;
};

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
  const int failed = faulty_.calls(HostOp::kSyncDir);
  fs_.SyncFolders();  // both folders are still due after the failure
  EXPECT_EQ(failed + 2, faulty_.calls(HostOp::kSyncDir));
  fs_.SyncFolders();
  EXPECT_EQ(failed + 2, faulty_.calls(HostOp::kSyncDir));
}

TEST_F(DirRewriteTest, ALinkedDirFileHasItsTargetReplacedAndTheLinkStays) {
  std::string temp_folder;
  faulty_.SetHook([&](HostOp op, const std::string& path) {
    if (op == HostOp::kOpen && path.find(kTempSuffix) != std::string::npos) temp_folder = path;
  });
  EXPECT_EQ(DirRewrite::Outcome::kReplaced, Rewrite("C:\\BBS\\DIR2", "maintained\r\n"));
  const auto normal = [](const std::string& path) {
    return std::filesystem::path(path).lexically_normal().string();
  };
  EXPECT_EQ(std::string("/data/real/DIR2") + kTempSuffix, normal(temp_folder));
  EXPECT_EQ("maintained\r\n", memory_.GetFile("/data/real/DIR2"));
  std::string target;
  ASSERT_EQ(0, memory_.FollowLink("/srv/c/BBS/DIR2", &target));
  EXPECT_EQ("/data/real/DIR2", normal(target));  // still a link to the same file
  HostStat st;
  ASSERT_EQ(0, memory_.Stat("/data/real/DIR2", &st));
  EXPECT_EQ(0660u, st.mode);
}

TEST_F(DirRewriteTest, ADirFileChangedSinceTheBackupIsNotReplaced) {
  struct Case {
    const char* label;
    std::function<void()> change;
    std::string bytes_after;
  };
  const std::string appended = std::string(kOldBytes) + "NEW.ZIP  1  03-09-24  upload\r\n";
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
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    memory_.PutFile(kDirPath, kOldBytes, kOldTime, 0664);
    before_commit_ = c.change;
    EXPECT_EQ(DirRewrite::Outcome::kChangedMeanwhile, Rewrite("C:\\BBS\\DIR1", NewContent()));
    EXPECT_EQ(c.bytes_after, memory_.GetFile(kDirPath));
    EXPECT_TRUE(NoTemporaryLeft());
  }
  before_commit_ = [&] { memory_.Remove(kDirPath); };
  EXPECT_EQ(DirRewrite::Outcome::kChangedMeanwhile, Rewrite("C:\\BBS\\DIR1", NewContent()));
  EXPECT_FALSE(memory_.Exists(kDirPath));
  EXPECT_TRUE(NoTemporaryLeft());
}

TEST_F(DirRewriteTest, AnyFailureLeavesTheDirFileByteIdentical) {
  struct Case {
    const char* label;
    HostFault fault;
    int number;
  };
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
    const std::optional<HostStat> expected = fs_.Snapshot("C:\\BBS\\DIR1");
    ASSERT_TRUE(expected);
    faulty_.ClearFaults();
    faulty_.Fail(c.fault);
    try {
      auto rewrite = fs_.BeginDirRewrite("C:\\BBS\\DIR1", *expected);
      AppendLines(*rewrite, NewContent());
      rewrite->Commit();
      ADD_FAILURE() << "no error";
    } catch (const UnforeseenError& e) {
      EXPECT_EQ(c.number, e.number);
    }
    faulty_.ClearFaults();
    ExpectUntouched();
  }
}

TEST_F(DirRewriteTest, AFailureAtEveryCallLeavesTheOldOrTheNewFileWhole) {
  const std::string content = NewContent();
  std::vector<HostOp> sequence;
  std::optional<HostStat> expected = fs_.Snapshot("C:\\BBS\\DIR1");
  faulty_.SetHook([&](HostOp op, const std::string&) { sequence.push_back(op); });
  ASSERT_EQ(DirRewrite::Outcome::kReplaced, Rewrite("C:\\BBS\\DIR1", *expected, content));
  faulty_.SetHook(nullptr);
  ASSERT_GT(sequence.size(), 10u);
  std::map<HostOp, int> seen;
  for (size_t i = 0; i < sequence.size(); ++i) {
    const int nth = ++seen[sequence[i]];
    SCOPED_TRACE(testing::Message() << "call " << i << ", kind " << static_cast<int>(sequence[i])
                                    << ", occurrence " << nth);
    memory_.PutFile(kDirPath, kOldBytes, kOldTime, 0664);
    expected = fs_.Snapshot("C:\\BBS\\DIR1");
    faulty_.ClearFaults();
    faulty_.Fail(HostFault(sequence[i], EIO).From(nth).Times(1));
    try {
      Rewrite("C:\\BBS\\DIR1", *expected, content);
    } catch (const UnforeseenError& e) {
      EXPECT_EQ(kErrDeviceIo, e.number);
    }
    faulty_.ClearFaults();
    const std::optional<std::string> now = memory_.GetFile(kDirPath);
    EXPECT_TRUE(now == kOldBytes || now == content);
    EXPECT_TRUE(NoTemporaryLeft());
  }
}

TEST_F(DirRewriteTest, WithoutCommitNothingIsReplaced) {
  {
    const std::optional<HostStat> expected = fs_.Snapshot("C:\\BBS\\DIR1");
    auto rewrite = fs_.BeginDirRewrite("C:\\BBS\\DIR1", *expected);
    rewrite->Append(NewContent());
  }
  ExpectUntouched();
  faulty_.Fail(HostFault(HostOp::kOpen, EACCES).Mode(OpenMode::kCreate));
  const std::optional<HostStat> expected = fs_.Snapshot("C:\\BBS\\DIR1");
  EXPECT_THROW(fs_.BeginDirRewrite("C:\\BBS\\DIR1", *expected), UnforeseenError);
  ExpectUntouched();
}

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
