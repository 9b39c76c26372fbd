// The host primitives on the real file system, side by side with the in-memory one the
// other tests use: both must give the same results, so that what passes over the fake
// holds on Linux.
#include "host/posix_host_fs.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>

#include "dos/dos_fs.h"
#include "host/unforeseen_error.h"
#include "support/fixed_clock.h"
#include "support/memory_host_fs.h"

namespace {

namespace stdfs = std::filesystem;

// Also gives each run its name, through the generator at INSTANTIATE_TEST_SUITE_P.
enum class Impl { kPosix, kMemory };

// Builds the same small tree for each test on the host under test: the folders d and empty, the
// file d/f with "abc", and four links. Tests reach the host only through fs_ and name their files
// through P, so a test body does not depend on which host it runs on.
class HostFsContractTest : public testing::TestWithParam<Impl> {
 protected:
  void SetUp() override {
    if (GetParam() == Impl::kPosix) {
      std::string templ = (stdfs::temp_directory_path() / "vorla-hostfs-XXXXXX").string();
      // mkdtemp writes the final name over the X's in place, so it needs the string's own buffer.
      ASSERT_NE(nullptr, ::mkdtemp(templ.data()));
      root_ = templ;
      fs_ = &posix_;
    } else {
      root_ = "/tmp/vorla-memory";
      memory_.PutDir(root_);
      fs_ = &memory_;
    }
    ASSERT_EQ(0, fs_->MakeDir(P("d")));
    ASSERT_EQ(0, fs_->MakeDir(P("empty")));
    Put("d/f", "abc");
    if (GetParam() == Impl::kPosix) {
      // Three links hold full paths; d/rel holds the bare name "f", which counts from the folder
      // the link is in. Nothing may ever create "missing", or "dangling" would stop dangling.
      stdfs::create_symlink(P("d/f"), P("link"));
      stdfs::create_symlink("f", P("d/rel"));
      stdfs::create_symlink(P("d"), P("dirlink"));
      stdfs::create_symlink(P("missing"), P("dangling"));
    } else {
      // PutLink takes the link first and its target second, the other way round from
      // create_symlink.
      memory_.PutLink(P("link"), P("d/f"));
      memory_.PutLink(P("d/rel"), "f");
      memory_.PutLink(P("dirlink"), P("d"));
      memory_.PutLink(P("dangling"), P("missing"));
    }
  }
  void TearDown() override {
    // root_ is still empty if mkdtemp failed, and then there is nothing to remove. remove_all
    // deletes links themselves and does not go through them.
    if (GetParam() == Impl::kPosix && !root_.empty()) {
      std::error_code ec;
      stdfs::remove_all(root_, ec);
    }
  }

  std::string P(const std::string& rel) { return root_ + "/" + rel; }
  // A failed ASSERT in here leaves Put only; the calling test goes on with the failure recorded.
  void Put(const std::string& rel, const std::string& bytes) {
    std::unique_ptr<HostFile> f;
    ASSERT_EQ(0, fs_->Open(P(rel), OpenMode::kCreate, 0644, &f));
    ASSERT_EQ(0, f->Write(bytes.data(), bytes.size()));
    ASSERT_EQ(0, f->Close());
  }
  // Any failure to open gives "<missing>", not just ENOENT. One Read of up to 1024 bytes is made,
  // so this is for short files.
  std::string Get(const std::string& rel) {
    std::unique_ptr<HostFile> f;
    if (fs_->Open(P(rel), OpenMode::kRead, 0, &f) != 0) return "<missing>";
    std::string out(1024, '\0');
    size_t got = 0;
    EXPECT_EQ(0, f->Read(out.data(), out.size(), &got));
    out.resize(got);
    return out;
  }
  // Sorted, because a directory lists its names in no fixed order.
  std::vector<std::string> Names(const std::string& rel) {
    std::vector<std::string> names;
    EXPECT_EQ(0, fs_->ListDir(P(rel), &names));
    std::sort(names.begin(), names.end());
    return names;
  }

  // Only the in-memory host is given this clock; files on the real one get the system's time.
  FixedClock clock_{2024, 3, 9, 13, 45, 51};
  MemoryHostFs memory_{clock_};
  PosixHostFs posix_;
  // Points at memory_ or posix_ and owns neither; set in SetUp before its first use.
  HostFs* fs_ = nullptr;
  std::string root_;
};

TEST_P(HostFsContractTest, ErrorsAreThoseOfLinux) {
  std::unique_ptr<HostFile> f;
  HostStat st;
  std::vector<std::string> names;
  std::string out;
  struct Case {
    const char* label;
    std::function<int()> call;
    int error;
  };
  // The calls share one tree and all are meant to fail without changing it, so their order does
  // not matter. ELOOP is what Linux gives for a link at the last name opened without following;
  // creating anew gives EEXIST instead, since the link itself already takes the name.
  const Case kCases[] = {
      {"read missing", [&] { return fs_->Open(P("none"), OpenMode::kRead, 0, &f); }, ENOENT},
      {"read in missing folder", [&] { return fs_->Open(P("no/f"), OpenMode::kRead, 0, &f); },
       ENOENT},
      {"create in missing folder",
       [&] { return fs_->Open(P("no/f"), OpenMode::kCreate, 0644, &f); }, ENOENT},
      {"file as folder", [&] { return fs_->Open(P("d/f/x"), OpenMode::kRead, 0, &f); }, ENOTDIR},
      {"read a folder", [&] { return fs_->Open(P("d"), OpenMode::kRead, 0, &f); }, EISDIR},
      {"create a folder", [&] { return fs_->Open(P("d"), OpenMode::kCreate, 0644, &f); }, EISDIR},
      {"stat missing", [&] { return fs_->Stat(P("none"), &st); }, ENOENT},
      {"stat dangling link", [&] { return fs_->Stat(P("dangling"), &st); }, ENOENT},
      {"list a file", [&] { return fs_->ListDir(P("d/f"), &names); }, ENOTDIR},
      {"list missing", [&] { return fs_->ListDir(P("none"), &names); }, ENOENT},
      {"make existing", [&] { return fs_->MakeDir(P("d")); }, EEXIST},
      {"make over a link", [&] { return fs_->MakeDir(P("dangling")); }, EEXIST},
      {"make in missing", [&] { return fs_->MakeDir(P("no/d")); }, ENOENT},
      {"remove missing", [&] { return fs_->Remove(P("none")); }, ENOENT},
      {"remove a folder", [&] { return fs_->Remove(P("d")); }, EISDIR},
      {"rename missing", [&] { return fs_->Rename(P("none"), P("x")); }, ENOENT},
      {"rename into missing", [&] { return fs_->Rename(P("d/f"), P("no/x")); }, ENOENT},
      {"rename file over folder", [&] { return fs_->Rename(P("d/f"), P("empty")); }, EISDIR},
      {"rename folder over file", [&] { return fs_->Rename(P("empty"), P("d/f")); }, ENOTDIR},
      {"set time missing", [&] { return fs_->SetModTime(P("none"), 0); }, ENOENT},
      {"set mode missing", [&] { return fs_->SetMode(P("none"), 0644); }, ENOENT},
      {"sync a file as folder", [&] { return fs_->SyncDir(P("d/f")); }, ENOTDIR},
      {"sync missing folder", [&] { return fs_->SyncDir(P("none")); }, ENOENT},
      {"overwrite missing", [&] { return fs_->Open(P("none"), OpenMode::kOverwrite, 0, &f); },
       ENOENT},
      {"overwrite a link", [&] { return fs_->Open(P("link"), OpenMode::kOverwrite, 0, &f); },
       ELOOP},
      // No write goes through a link at the last name, not even where it leads nowhere.
      {"create through a link", [&] { return fs_->Open(P("link"), OpenMode::kCreate, 0644, &f); },
       ELOOP},
      {"create through a dangling link",
       [&] { return fs_->Open(P("dangling"), OpenMode::kCreate, 0644, &f); }, ELOOP},
      {"append through a link", [&] { return fs_->Open(P("link"), OpenMode::kAppend, 0644, &f); },
       ELOOP},
      {"read and write through a link",
       [&] { return fs_->Open(P("d/rel"), OpenMode::kReadWrite, 0644, &f); }, ELOOP},
      {"create anew over a dangling link",
       [&] { return fs_->Open(P("dangling"), OpenMode::kCreateNew, 0644, &f); }, EEXIST},
      {"create anew over a file",
       [&] { return fs_->Open(P("d/f"), OpenMode::kCreateNew, 0644, &f); }, EEXIST},
      {"set the bits of a link", [&] { return fs_->SetMode(P("link"), 0600); }, EOPNOTSUPP},
      {"real folder of a file", [&] { return fs_->RealFolder(P("d/f"), &names.emplace_back()); },
       ENOTDIR},
      {"real folder missing", [&] { return fs_->RealFolder(P("none"), &names.emplace_back()); },
       ENOENT},
      {"swap with missing", [&] { return fs_->Exchange(P("d/f"), P("none")); }, ENOENT},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    // The error is the call's return value; errno is not looked at.
    EXPECT_EQ(c.error, c.call());
  }
}

// One long sequence on one tree: d/f goes from "abc" to "abcde" to "new bytes", and later steps
// count on what earlier ones left.
TEST_P(HostFsContractTest, FilesFoldersAndLinksBehaveAlike) {
  // Modes, positions and the *At forms.
  std::unique_ptr<HostFile> f;
  ASSERT_EQ(0, fs_->Open(P("d/g"), OpenMode::kReadWrite, 0644, &f));
  // Writing at 3 into an empty file leaves bytes 0 to 2 as a gap that reads as NULs, and a size of
  // 3 + 3 = 6.
  ASSERT_EQ(0, f->WriteAt(3, "xyz", 3));
  char buf[16];
  size_t got = 0;
  // Asks for 16 bytes from offset 2 and gets the 4 up to the end; a short read is a success, told
  // only by got.
  ASSERT_EQ(0, f->ReadAt(2, buf, sizeof buf, &got));
  EXPECT_EQ(std::string("\0xyz", 4), std::string(buf, got));
  uint64_t size = 0;
  ASSERT_EQ(0, f->Size(&size));
  EXPECT_EQ(6u, size);
  EXPECT_EQ(0, f->Sync());
  EXPECT_EQ(0, f->Close());
  // Closing twice is allowed, and the second close reports success.
  EXPECT_EQ(0, f->Close());
  ASSERT_EQ(0, fs_->Open(P("d/f"), OpenMode::kAppend, 0644, &f));
  ASSERT_EQ(0, f->Write("de", 2));
  f->Close();
  EXPECT_EQ("abcde", Get("d/f"));
  ASSERT_EQ(0, fs_->Open(P("d/f"), OpenMode::kRead, 0, &f));
  // The handle was opened for reading only, so the write is refused whatever the file's own bits
  // allow.
  EXPECT_EQ(EBADF, f->Write("x", 1));
  f.reset();

  // Stat through links; times and bits are set on the file itself, a link's never reach it.
  HostStat st;
  ASSERT_EQ(0, fs_->SetModTime(P("d/f"), 946684799));
  ASSERT_EQ(0, fs_->SetMode(P("d/f"), 0640));
  // Must come after the time set on d/f: had this followed the link, the check below would find
  // 1000000000.
  ASSERT_EQ(0, fs_->SetModTime(P("link"), 1000000000));
  ASSERT_EQ(0, fs_->Stat(P("d/f"), &st));
  EXPECT_FALSE(st.is_dir);
  EXPECT_EQ(5u, st.size);
  EXPECT_EQ(946684799, st.mtime);
  EXPECT_EQ(0640u, st.mode);
  HostStat via_link;
  // Goes through two links, dirlink to d and then rel to f; the equal inode shows that it ends at
  // d/f.
  ASSERT_EQ(0, fs_->Stat(P("dirlink/rel"), &via_link));
  EXPECT_EQ(st.inode, via_link.inode);
  ASSERT_EQ(0, fs_->Stat(P("d"), &st));
  EXPECT_TRUE(st.is_dir);
  // Following a link: the last name's links only, relative ones from the link's folder.
  const struct {
    const char* path;
    std::string followed;
  } kFollowed[] = {
      {"d/f", P("d/f")},   {"dirlink/rel", P("dirlink/f")},
      {"link", P("d/f")},  {"dangling", P("missing")},
      {"none", P("none")}, {"dirlink", P("d")},
  };
  // "dirlink/rel" becomes "dirlink/f", not "d/f": the folder part stays as it was given. A name
  // that is no link comes back unchanged, and a target that does not exist is no error.
  for (const auto& c : kFollowed) {
    std::string followed;
    ASSERT_EQ(0, fs_->FollowLink(P(c.path), &followed)) << c.path;
    EXPECT_EQ(c.followed, followed) << c.path;
    // The one look tells the same, and what is there.
    std::string looked;
    std::optional<HostStat> there;
    // Returns 0 even when nothing is there; an empty `there` tells that, as for "dangling" and
    // "none".
    ASSERT_EQ(0, fs_->FollowLinkAndStat(P(c.path), &looked, &there)) << c.path;
    EXPECT_EQ(c.followed, looked) << c.path;
    HostStat expected;
    // Stat's own answer decides whether `there` must hold a value, so the table needs no column
    // for it.
    ASSERT_EQ(fs_->Stat(followed, &expected) == 0, there.has_value()) << c.path;
    if (there) {
      EXPECT_EQ(expected.inode, there->inode) << c.path;
      EXPECT_EQ(expected.is_dir, there->is_dir) << c.path;
      EXPECT_EQ(expected.mode, there->mode) << c.path;
      EXPECT_EQ(expected.size, there->size) << c.path;
    }
  }

  // Listing.
  std::vector<std::string> names;
  ASSERT_EQ(0, fs_->ListDir(P("d"), &names));
  std::sort(names.begin(), names.end());
  // The entries "." and ".." are left out, and the link rel is listed under its own name.
  EXPECT_EQ((std::vector<std::string>{"f", "g", "rel"}), names);

  // A file renamed over stays readable through a handle opened before.
  Put("d/new", "new bytes");
  std::unique_ptr<HostFile> old_handle;
  // Opened before the rename, this handle stays on the old file, while the name d/f leads to the
  // new one.
  ASSERT_EQ(0, fs_->Open(P("d/f"), OpenMode::kRead, 0, &old_handle));
  ASSERT_EQ(0, fs_->Rename(P("d/new"), P("d/f")));
  EXPECT_EQ("new bytes", Get("d/f"));
  ASSERT_EQ(0, old_handle->ReadAt(0, buf, sizeof buf, &got));
  EXPECT_EQ("abcde", std::string(buf, got));
  EXPECT_EQ("<missing>", Get("d/new"));

  // Renaming a link renames the link; removing one leaves its target.
  ASSERT_EQ(0, fs_->Rename(P("link"), P("link2")));
  // The link holds a full path, so it still leads to d/f under its new name.
  EXPECT_EQ("new bytes", Get("link2"));
  ASSERT_EQ(0, fs_->Remove(P("link2")));
  EXPECT_EQ("new bytes", Get("d/f"));

  // Writing through a dangling link makes nothing; a new file is made where nothing is.
  EXPECT_EQ(ELOOP, fs_->Open(P("dangling"), OpenMode::kAppend, 0644, &f));
  // Had the open followed the link, it would have created this file.
  EXPECT_EQ("<missing>", Get("missing"));
  ASSERT_EQ(0, fs_->Open(P("d/anew"), OpenMode::kCreateNew, 0600, &f));
  f->Close();
  EXPECT_EQ("", Get("d/anew"));

  // Where a folder really is: its links followed, "." and ".." taken out.
  std::string real_d, real_via_link;
  ASSERT_EQ(0, fs_->RealFolder(P("d"), &real_d));
  ASSERT_EQ(0, fs_->RealFolder(P("dirlink/../dirlink/."), &real_via_link));
  EXPECT_EQ(real_d, real_via_link);
  // Only the two ends are checked: if the temporary folder is itself reached through a link, the
  // real path differs from P("d").
  EXPECT_TRUE(real_d.starts_with("/") && real_d.ends_with("/d")) << real_d;

  // Folders: make, sync, rename over an empty one.
  EXPECT_EQ(0, fs_->MakeDir(P("e")));
  EXPECT_EQ(0, fs_->SyncDir(P("e")));
  // d has files in it, so the rename fails and e stays in place for the steps below.
  EXPECT_EQ(ENOTEMPTY, fs_->Rename(P("e"), P("d")));
  EXPECT_EQ(0, fs_->MakeDir(P("e2")));
  EXPECT_EQ(0, fs_->Rename(P("e"), P("e2")));
  EXPECT_EQ(ENOENT, fs_->Stat(P("e"), &st));
}

// What publishing over an existing file builds on: writing in place, swapping two names,
// and telling whether anybody else holds a file open.
TEST_P(HostFsContractTest, OverwriteSwapAndSharing) {
  Put("d/g", "the old version, long");
  std::unique_ptr<HostFile> f;
  // Opens the existing file with its bytes kept, at position 0.
  ASSERT_EQ(0, fs_->Open(P("d/g"), OpenMode::kOverwrite, 0, &f));
  EXPECT_EQ(0, f->CheckUnshared());
  std::unique_ptr<HostFile> reader;
  ASSERT_EQ(0, fs_->Open(P("d/g"), OpenMode::kRead, 0, &reader));
  // The writer's own handle does not count as sharing; the second one does, until it is reset.
  EXPECT_EQ(EAGAIN, f->CheckUnshared());
  reader.reset();
  EXPECT_EQ(0, f->CheckUnshared());
  ASSERT_EQ(0, f->Write("new", 3));
  // The 3 bytes replace "the" and the rest stays, so publishing shorter content has to truncate
  // afterwards. Get's own handle is closed again when it returns.
  EXPECT_EQ("new old version, long", Get("d/g"));  // neither truncated nor appended to
  ASSERT_EQ(0, f->Truncate(3));
  ASSERT_EQ(0, f->SetMode(0600));
  HostStat mine;
  // Asks the open handle, not the name, so the inode is known to be that of the file just written.
  // It is compared again after the swap.
  ASSERT_EQ(0, f->Identify(&mine));
  EXPECT_EQ(3u, mine.size);
  EXPECT_EQ(0600u, mine.mode);
  ASSERT_EQ(0, f->Close());
  EXPECT_EQ("new", Get("d/g"));

  HostStat before;
  ASSERT_EQ(0, fs_->Stat(P("d/f"), &before));
  // The files themselves change names and no bytes are copied: d/f now has the inode that d/g had,
  // and the other way round.
  ASSERT_EQ(0, fs_->Exchange(P("d/g"), P("d/f")));
  EXPECT_EQ("new", Get("d/f"));
  EXPECT_EQ("abc", Get("d/g"));
  HostStat after;
  ASSERT_EQ(0, fs_->Stat(P("d/f"), &after));
  EXPECT_EQ(mine.inode, after.inode);
  ASSERT_EQ(0, fs_->Stat(P("d/g"), &after));
  EXPECT_EQ(before.inode, after.inode);
}

TEST_P(HostFsContractTest, SyncsAndClosesInTheBackground) {
  // Many files on their way to the disk at once, each waited for by its Sync or its Close;
  // one whose sync was never started syncs in Sync.
  std::vector<std::unique_ptr<HostFile>> files(8);
  for (size_t i = 0; i < files.size(); ++i) {
    ASSERT_EQ(0, fs_->Open(P("d/s" + std::to_string(i)), OpenMode::kCreate, 0644, &files[i]));
    // From 64 KiB for the first file to 512 KiB for the eighth, each with its own letter.
    const std::string bytes(64 * 1024 * (i + 1), static_cast<char>('a' + i));
    ASSERT_EQ(0, files[i]->Write(bytes.data(), bytes.size()));
    // Started for all files before any is waited for, so several can be under way together.
    files[i]->StartSync();
  }
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(i);
    // Even files wait in Sync and then close; odd ones go straight to Close, which must cope with
    // a sync still running.
    if (i % 2 == 0) {
      EXPECT_EQ(0, files[i]->Sync());
    }
    EXPECT_EQ(0, files[i]->Close());
    HostStat st;
    ASSERT_EQ(0, fs_->Stat(P("d/s" + std::to_string(i)), &st));
    EXPECT_EQ(64u * 1024 * (i + 1), st.size);
  }
  std::unique_ptr<HostFile> plain;
  ASSERT_EQ(0, fs_->Open(P("d/plain"), OpenMode::kCreate, 0644, &plain));
  ASSERT_EQ(0, plain->Write("x", 1));
  EXPECT_EQ(0, plain->Sync());
  // A second sync with nothing new to write succeeds too.
  EXPECT_EQ(0, plain->Sync());
  plain.reset();  // closes
  EXPECT_EQ("x", Get("d/plain"));
  // A deleted file's last close, left to the background; the file is closed for good.
  std::unique_ptr<HostFile> gone;
  ASSERT_EQ(0, fs_->Open(P("d/plain"), OpenMode::kRead, 0, &gone));
  // The name goes but the file lives on through the open handle, so the close below is the one
  // that frees it.
  ASSERT_EQ(0, fs_->Remove(P("d/plain")));
  gone->CloseInBackground();
  // The handle already counts as closed, so this has nothing left to do and reports success.
  EXPECT_EQ(0, gone->Close());
}

TEST_P(HostFsContractTest, AReadAheadHintChangesNothing) {
  HostStat before;
  ASSERT_EQ(0, fs_->Stat(P("d/f"), &before));
  // The hint reports no error, so it may be given for a folder, a missing name or a dangling link
  // as well as for a file.
  for (const char* path : {"d/f", "link", "d", "missing", "dangling"}) {
    fs_->WillRead(P(path), 4 << 20);
  }
  HostStat after;
  ASSERT_EQ(0, fs_->Stat(P("d/f"), &after));
  EXPECT_EQ(before.mtime, after.mtime);
  // Checked besides mtime, so that a change to the file's bits or times would show too.
  EXPECT_EQ(before.changed_ns, after.changed_ns);
  EXPECT_EQ("abc", Get("d/f"));
  EXPECT_EQ(ENOENT, fs_->Stat(P("missing"), &after));
}

TEST_P(HostFsContractTest, LockIsExclusiveAndTellsItsHolder) {
  // The in-memory host names its holder as 1; the real one gives the process id.
  const int64_t me = GetParam() == Impl::kPosix ? ::getpid() : 1;
  const std::vector<std::string> before = Names("d");
  // Starts at a value that is not the expected -1, so a call that left it alone would be noticed.
  int64_t holder = 7;
  EXPECT_EQ(0, fs_->LockHolder(P("d"), &holder));
  EXPECT_EQ(-1, holder);

  std::unique_ptr<HostLock> first;
  ASSERT_EQ(0, fs_->Lock(P("d"), &first, &holder));
  std::unique_ptr<HostLock> second;
  // The same process is refused as well: the lock belongs to the HostLock object, not to the
  // process. The failed call still fills in the holder and leaves `second` null.
  EXPECT_EQ(EWOULDBLOCK, fs_->Lock(P("d"), &second, &holder));
  EXPECT_EQ(me, holder);
  EXPECT_EQ(nullptr, second);
  EXPECT_EQ(0, fs_->LockHolder(P("d"), &holder));
  EXPECT_EQ(me, holder);
  EXPECT_EQ(before, Names("d")) << "the lock left a file in the folder";

  // Destroying the HostLock is what releases the folder.
  first.reset();
  EXPECT_EQ(0, fs_->LockHolder(P("d"), &holder));
  EXPECT_EQ(-1, holder);
  EXPECT_EQ(0, fs_->Lock(P("d"), &second, &holder));
  EXPECT_EQ(ENOENT, fs_->Lock(P("missing"), &first, &holder));
  EXPECT_EQ(ENOTDIR, fs_->Lock(P("d/f"), &first, &holder));
  // `second` still holds the lock here, and even so no file shows in the folder.
  EXPECT_EQ(before, Names("d"));
}

TEST_P(HostFsContractTest, AccessAndFreeSpace) {
  EXPECT_EQ(0, fs_->CheckAccess(P("d/f"), Permission::kRead));
  // Access is checked on the link's target, so a dangling link gives ENOENT below.
  EXPECT_EQ(0, fs_->CheckAccess(P("link"), Permission::kReadWrite));
  EXPECT_EQ(0, fs_->CheckAccess(P("d"), Permission::kWrite));
  EXPECT_EQ(ENOENT, fs_->CheckAccess(P("missing"), Permission::kRead));
  EXPECT_EQ(ENOENT, fs_->CheckAccess(P("dangling"), Permission::kRead));
  uint64_t free_bytes = 0;
  EXPECT_EQ(0, fs_->FreeSpace(P("d"), &free_bytes));
  EXPECT_GT(free_bytes, 0u);
  // Only that it fails is checked, not with which error.
  EXPECT_NE(0, fs_->FreeSpace(P("missing/x"), &free_bytes));
}

INSTANTIATE_TEST_SUITE_P(BothHosts, HostFsContractTest,
                         testing::Values(Impl::kPosix, Impl::kMemory),
                         [](const testing::TestParamInfo<Impl>& info) {
                           // Ends up in the test's full name, for example
                           // BothHosts/HostFsContractTest.AccessAndFreeSpace/Posix.
                           return info.param == Impl::kPosix ? "Posix" : "Memory";
                         });

// What a replacement file gets as its owner, foreseen for the user the process runs as:
// an ordinary user keeps only its own files' owners, and the groups it belongs to.
TEST(PosixHostFsTest, ForeseesWhetherAReplacementKeepsItsOwner) {
  std::string root = (stdfs::temp_directory_path() / "vorla-owner-XXXXXX").string();
  ASSERT_NE(nullptr, ::mkdtemp(root.data()));
  // mkdtemp makes the folder with 0700; the child below, running as another user, must be able to
  // get in and write.
  ASSERT_EQ(0, ::chmod(root.c_str(), 0777));
  PosixHostFs host;
  EXPECT_EQ(0, host.CheckOwnerKept(root, ::geteuid(), ::getegid()));
  EXPECT_EQ(ENOENT, host.CheckOwnerKept(root + "/missing", ::geteuid(), ::getegid()));
  // Only root can take on another user, so for anybody else the test ends with the two checks
  // above.
  if (::geteuid() == 0) {
    // As an ordinary user (nobody), in a child, so that this process keeps its rights.
    const pid_t child = ::fork();
    ASSERT_LE(0, child);
    if (child == 0) {
      // The one extra group left to the child, so that none of root's groups count as its own.
      const gid_t none[] = {65534};
      // Groups and group id go first: once setuid has given up root, the process may no longer
      // change them. _exit leaves the child at once, without running the parent's exit handlers or
      // the rest of the tests, and each code tells which step failed.
      if (::setgroups(1, none) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(10);
      if (host.CheckOwnerKept(root, 65534, 65534) != 0) _exit(11);
      if (host.CheckOwnerKept(root, 0, 0) != EPERM) _exit(12);
      // Its own user but a group it is not in: the owner alone is not enough.
      if (host.CheckOwnerKept(root, 65534, 0) != EPERM) _exit(13);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    // False if a signal ended the child, in which case the exit status below means nothing.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
  }
  stdfs::remove_all(root);
}

TEST(DosFsOverPosixTest, ServicesWorkOnTheRealFileSystem) {
  std::string root = (stdfs::temp_directory_path() / "vorla-dosfs-XXXXXX").string();
  ASSERT_NE(nullptr, ::mkdtemp(root.data()));
  // On disk the folder is "Bbs", while the names below write it BBS and bbs: each must find the
  // same folder whatever its case.
  stdfs::create_directories(root + "/c/Bbs");
  stdfs::create_directories(root + "/run");
  PosixHostFs host;
  FixedClock clock(2024, 3, 9, 13, 45, 51);
  DriveMapError error;
  // Names with C: lead to root/c; names without a drive, such as ALLFILES.TXT, to root/run.
  DosFs fs(host, clock, *ParseDriveMap("C: " + root + "/c", &error), root + "/run");

  auto dir = fs.Create("c:\\BBS\\Dir1");
  dir->Line("entry");
  dir->Close();
  // An old time set by hand, so that a copy stamped with the present time could not pass for one
  // that kept its source's.
  ASSERT_EQ(0, host.SetModTime(root + "/c/Bbs/Dir1", 946684799));
  EXPECT_EQ(FilePresence::kData, fs.FilePresent("C:\\bbs\\DIR1"));
  EXPECT_EQ(0, fs.CopyFile("C:\\BBS\\DIR1", "C:\\BBS\\DIR1.BAK"));
  HostStat st;
  ASSERT_EQ(0, host.Stat(root + "/c/Bbs/DIR1.BAK", &st));
  EXPECT_EQ(946684799, st.mtime);
  EXPECT_EQ(12, fs.GetFileDate("C:\\BBS\\DIR1.BAK").month);
  EXPECT_EQ(0, fs.MakeDir("C:\\BBS\\VORLA"));
  EXPECT_TRUE(fs.DirExists("c:\\bbs\\vorla"));

  auto published = fs.Publish("C:\\BBS\\VORLA\\DIR1.VRL");
  published->Line("header");
  // What is published appears under its name only at Close; until then nobody can find a
  // half-written file there.
  EXPECT_FALSE(stdfs::exists(root + "/c/Bbs/VORLA/DIR1.VRL"));
  published->Close();
  EXPECT_EQ(FilePresence::kData, fs.FilePresent("C:\\BBS\\VORLA\\DIR1.VRL"));

  fs.JoinFiles({"C:\\BBS\\DIR1", "MISSING", "C:\\BBS\\DIR1.BAK"}, "ALLFILES.TXT");
  // "entry" with its CR LF is 7 bytes, and the file and its copy make 14: the missing piece is
  // skipped without an error and adds nothing.
  EXPECT_EQ(14u, fs.FileLength("allfiles.txt"));
  // The join left no working file behind in the run folder.
  EXPECT_EQ(std::vector<std::string>{"ALLFILES.TXT"}, [&] {
    std::vector<std::string> names;
    host.ListDir(root + "/run", &names);
    return names;
  }());
  stdfs::remove_all(root);
}

// A FIFO where a file is expected (a DIR file, a piece of a join) is no file: the run never
// waits on it for a writer that does not come.
TEST(DosFsOverPosixTest, AFifoIsNoFileAndIsNeverWaitedFor) {
  std::string root = (stdfs::temp_directory_path() / "vorla-dosfs-XXXXXX").string();
  ASSERT_NE(nullptr, ::mkdtemp(root.data()));
  // Nothing ever opens the other end, so a plain blocking open of PIPE would hang the test rather
  // than fail it.
  ASSERT_EQ(0, ::mkfifo((root + "/PIPE").c_str(), 0644));
  PosixHostFs host;
  FixedClock clock(2024, 3, 9, 13, 45, 51);
  DosFs fs(host, clock, DriveMap{}, root);
  EXPECT_EQ(FilePresence::kMissing, fs.FilePresent("PIPE"));
  EXPECT_FALSE(fs.FileExists("pipe"));
  // A copy reports its error as a positive number and does not throw, unlike the opens below.
  EXPECT_GT(fs.CopyFile("PIPE", "PIPE.BAK"), 0);
  // A month of -1 stands for no date.
  EXPECT_EQ(-1, fs.GetFileDate("PIPE").month);
  EXPECT_THROW(fs.OpenLines("PIPE"), UnforeseenError);
  EXPECT_THROW(fs.Append("PIPE"), UnforeseenError);  // no reader: refused, not waited for
  // A piece that is there but is no file fails the join, which then publishes nothing.
  EXPECT_THROW(fs.JoinFiles({"PIPE"}, "JOINED"), UnforeseenError);
  EXPECT_FALSE(fs.FileExists("JOINED"));
  stdfs::remove_all(root);
}

TEST(DosFsOverPosixTest, LargeCopiesAndJoinsKeepEveryByte) {
  std::string root = (stdfs::temp_directory_path() / "vorla-dosfs-XXXXXX").string();
  ASSERT_NE(nullptr, ::mkdtemp(root.data()));
  PosixHostFs host;
  FixedClock clock(2024, 3, 9, 13, 45, 51);
  DosFs fs(host, clock, DriveMap{}, root);
  std::string big;
  // Numbered lines make a lost, doubled or misplaced block show up in the comparison, which one
  // repeated letter would not.
  for (int i = 0; big.size() < 3 * 1024 * 1024; ++i) big += "LINE " + std::to_string(i) + "\r\n";
  auto w = fs.Create("BIG");
  w->Append(big);
  w->Close();
  auto s = fs.Create("SMALL");
  // Byte 26 ends a text for the line reader, but copies and joins must carry it along as any other
  // byte.
  s->Append("small\x1a");
  s->Close();
  EXPECT_EQ(0, fs.CopyFile("BIG", "BIG.BAK"));
  fs.JoinFiles({"SMALL", "BIG", "SMALL"}, "JOINED");
  auto read_all = [&](const char* name) {
    auto file = fs.OpenRandom(name, DosFs::Access::kRead);
    std::string out(file->Length(), '\0');
    // Cut to the count actually read, so a short read shows as a difference and not as trailing
    // NULs.
    out.resize(file->ReadAt(0, out.data(), out.size()));
    return out;
  };
  // Compared inside EXPECT_TRUE, so a mismatch does not print megabytes of text.
  EXPECT_TRUE(read_all("BIG.BAK") == big);
  EXPECT_TRUE(read_all("JOINED") == "small\x1a" + big + "small\x1a");
  stdfs::remove_all(root);
}

}  // namespace
