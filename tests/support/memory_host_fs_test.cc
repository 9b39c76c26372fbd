#include "support/memory_host_fs.h"

#include <gtest/gtest.h>

#include "support/fixed_clock.h"

// The in-memory disk as a small one: what is written counts against it, a write that does
// not fit fails whole, and what is freed is free again.
TEST(MemoryHostFsTest, ACapacityIsADiskThatFillsUp) {
  FixedClock clock{2024, 3, 9, 13, 45, 51};
  MemoryHostFs fs(clock);
  fs.PutFile("/d/old", std::string(40, 'o'));
  fs.set_capacity(100);
  uint64_t free_bytes = 0;
  ASSERT_EQ(0, fs.FreeSpace("/d", &free_bytes));
  EXPECT_EQ(60u, free_bytes);

  std::unique_ptr<HostFile> f;
  ASSERT_EQ(0, fs.Open("/d/new", OpenMode::kCreate, 0644, &f));
  EXPECT_EQ(0, f->Write(std::string(50, 'n').data(), 50));
  EXPECT_EQ(ENOSPC, f->Write(std::string(11, 'n').data(), 11));
  EXPECT_EQ(ENOSPC, f->Truncate(61));
  EXPECT_EQ(0, f->WriteAt(0, "N", 1));  // over bytes it has: no room needed
  ASSERT_EQ(0, f->Close());
  EXPECT_EQ(std::string(1, 'N') + std::string(49, 'n'), *fs.GetFile("/d/new"));

  ASSERT_EQ(0, fs.Remove("/d/old"));
  ASSERT_EQ(0, fs.FreeSpace("/d/new", &free_bytes));
  EXPECT_EQ(50u, free_bytes);
}

// With permissions enforced the owner's bits decide, as they do for an ordinary user.
TEST(MemoryHostFsTest, EnforcedPermissionsRefuseAsLinuxDoes) {
  FixedClock clock{2024, 3, 9, 13, 45, 51};
  MemoryHostFs fs(clock);
  fs.PutFile("/ro/file", "x", std::nullopt, 0444);
  fs.PutFile("/rw/file", "x", std::nullopt, 0644);
  ASSERT_EQ(0, fs.SetMode("/ro", 0555));
  fs.set_permissions_enforced(true);
  std::unique_ptr<HostFile> f;
  EXPECT_EQ(0, fs.Open("/ro/file", OpenMode::kRead, 0, &f));
  EXPECT_EQ(EACCES, fs.Open("/ro/file", OpenMode::kAppend, 0, &f));
  EXPECT_EQ(EACCES, fs.Open("/ro/new", OpenMode::kCreate, 0644, &f));
  EXPECT_EQ(EACCES, fs.Remove("/ro/file"));
  EXPECT_EQ(EACCES, fs.Rename("/rw/file", "/ro/moved"));
  EXPECT_EQ(EACCES, fs.MakeDir("/ro/sub"));
  EXPECT_EQ(EACCES, fs.CheckAccess("/ro", Permission::kWrite));
  EXPECT_EQ(0, fs.CheckAccess("/ro/file", Permission::kRead));
  EXPECT_EQ(EACCES, fs.CheckAccess("/ro/file", Permission::kReadWrite));
  EXPECT_EQ(0, fs.Open("/rw/file", OpenMode::kReadWrite, 0, &f));
  fs.set_permissions_enforced(false);
  EXPECT_EQ(0, fs.Open("/ro/new", OpenMode::kCreate, 0644, &f));
}
