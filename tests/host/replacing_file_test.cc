/*
 * Checks that new content is written to a temporary file beside the target and takes the target's
 * name only on Commit or Swap. The tests write through a fault-injecting layer and inspect the
 * in-memory file system beneath it, so they see what is really stored after each step. Until a
 * commit or swap succeeds the target must keep its old bytes, and a file given up or failed in its
 * commit must leave no temporary behind.
 */
#include "host/replacing_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "support/faulty_host_fs.h"
#include "support/fixed_clock.h"
#include "support/memory_host_fs.h"

namespace {

constexpr char kTarget[] = "/d/FILE.TXT";
constexpr char kTemp[] = "/d/FILE.TXT.tmp";

class ReplacingFileTest : public testing::Test {
 protected:
  ReplacingFileTest() { memory_.PutFile(kTarget, "old\r\n"); }

  // Creates the temporary and writes `bytes` to it, leaving the commit, swap or abandonment to the
  // caller. The target must hold "old\r\n" beforehand, since that is checked after the write.
  std::unique_ptr<ReplacingFile> Begin(std::string_view bytes) {
    std::unique_ptr<ReplacingFile> file;
    EXPECT_EQ(0, ReplacingFile::Create(faulty_, kTarget, ".tmp", 0644, &file));
    EXPECT_TRUE(memory_.Exists(kTemp));
    if (file) {
      EXPECT_EQ(0, file->file().Write(bytes.data(), bytes.size()));
    }
    EXPECT_EQ("old\r\n", memory_.GetFile(kTarget)) << "replaced before the commit";
    return file;
  }

  FixedClock clock_{2024, 3, 9, 13, 45, 51};
  MemoryHostFs memory_{clock_};
  FaultyHostFs faulty_{memory_};
};

TEST_F(ReplacingFileTest, CommitPutsTheNewBytesInPlaceSyncingAsAsked) {
  struct Case {
    ReplacingFile::CommitOptions options;
    int file_syncs;
    int folder_syncs;
  };
  for (const Case& c : std::vector<Case>{{{}, 0, 0},
                                         {{.sync_file = true}, 1, 0},
                                         {{.sync_folder = true}, 0, 1},
                                         {{.sync_file = true, .sync_folder = true}, 1, 1}}) {
    SCOPED_TRACE(testing::Message() << c.file_syncs << c.folder_syncs);
    // The case before has left "new\r\n" in the target, and Begin expects the old bytes.
    memory_.PutFile(kTarget, "old\r\n");
    auto file = Begin("new\r\n");
    // Leaves out whatever creating and writing the file called, so the counts below belong to
    // Commit alone.
    faulty_.ResetCounts();
    EXPECT_EQ(0, file->Commit(c.options));
    EXPECT_EQ("new\r\n", memory_.GetFile(kTarget));
    EXPECT_FALSE(memory_.Exists(kTemp));
    EXPECT_EQ(c.file_syncs, faulty_.calls(HostOp::kSync));
    EXPECT_EQ(c.folder_syncs, faulty_.calls(HostOp::kSyncDir));
    file.reset();  // a committed file is left alone
    EXPECT_EQ("new\r\n", memory_.GetFile(kTarget));
  }
}

TEST_F(ReplacingFileTest, AbandonedOrDestroyedUncommittedLeavesTheOriginal) {
  {
    auto file = Begin("new\r\n");
    file->Abandon();
    EXPECT_FALSE(memory_.Exists(kTemp));
    EXPECT_NE(0, file->Commit()) << "committed after being abandoned";
  }
  { auto file = Begin("new\r\n"); }
  {
    auto file = Begin("new\r\n");
    // With the open file taken away, the destructor must still remove the temporary.
    file->TakeFile();  // a writer that closed the file itself
  }
  EXPECT_FALSE(memory_.Exists(kTemp));
  EXPECT_EQ("old\r\n", memory_.GetFile(kTarget));
}

TEST_F(ReplacingFileTest, AFailedStepLeavesTheOriginalAndNoTemporary) {
  struct Case {
    const char* what;
    HostFault fault;
    bool write_fails;
  };
  for (const Case& c : std::vector<Case>{
           {"full disk", HostFault(HostOp::kWrite, ENOSPC).Allow(2), true},
           {"sync", HostFault(HostOp::kSync, EIO), false},
           {"close", HostFault(HostOp::kClose, EIO), false},
           {"rename", HostFault(HostOp::kRename, EXDEV), false},
       }) {
    SCOPED_TRACE(c.what);
    faulty_.ClearFaults();
    std::unique_ptr<ReplacingFile> file;
    ASSERT_EQ(0, ReplacingFile::Create(faulty_, kTarget, ".tmp", 0644, &file));
    // Set only after Create has succeeded, so the fault strikes the write or a step of the commit.
    faulty_.Fail(c.fault);
    const int wrote = file->file().Write("new\r\n", 5);
    EXPECT_EQ(c.write_fails, wrote != 0);
    if (wrote == 0) {
      // The sync is asked for in each case, because without it the "sync" fault would never be
      // reached and the commit would succeed.
      EXPECT_NE(0, file->Commit({.sync_file = true}));
      EXPECT_FALSE(memory_.Exists(kTemp)) << "left after the failed commit";
    }
    // Destroyed while the fault is still set: cleaning up must work even then. After a failed
    // write, where no commit is tried, this is what removes the temporary.
    file.reset();
    faulty_.ClearFaults();
    EXPECT_FALSE(memory_.Exists(kTemp));
    EXPECT_EQ("old\r\n", memory_.GetFile(kTarget));
  }
}

TEST_F(ReplacingFileTest, ARefusedCreateMakesNothing) {
  faulty_.Fail(HostFault(HostOp::kOpen, EACCES));
  std::unique_ptr<ReplacingFile> file;
  EXPECT_EQ(EACCES, ReplacingFile::Create(faulty_, kTarget, ".tmp", 0644, &file));
  EXPECT_EQ(nullptr, file);
  EXPECT_FALSE(memory_.Exists(kTemp));
}

TEST_F(ReplacingFileTest, SwapLeavesThePreviousVersionUnderTheTemporaryName) {
  auto file = Begin("new\r\n");
  ASSERT_EQ(0, file->Swap());
  EXPECT_EQ("new\r\n", memory_.GetFile(kTarget));
  EXPECT_EQ("old\r\n", memory_.GetFile(kTemp));
  // After a swap the temporary name holds the old bytes, so the destructor must not delete it as
  // it does for an uncommitted file.
  file.reset();
  EXPECT_EQ("old\r\n", memory_.GetFile(kTemp)) << "the previous version is the caller's";
}

TEST_F(ReplacingFileTest, AFailedSwapLeavesTheTemporaryForARename) {
  // Makes the file system refuse to exchange two names, so Swap fails while the plain rename that
  // Commit uses still works.
  memory_.set_exchange(false);
  auto file = Begin("new\r\n");
  EXPECT_NE(0, file->Swap());
  EXPECT_EQ("new\r\n", memory_.GetFile(kTemp));
  EXPECT_EQ("old\r\n", memory_.GetFile(kTarget));
  EXPECT_EQ(0, file->Commit());
  EXPECT_EQ("new\r\n", memory_.GetFile(kTarget));
  EXPECT_FALSE(memory_.Exists(kTemp));
}

}  // namespace
