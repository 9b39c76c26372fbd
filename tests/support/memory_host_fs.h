// An in-memory host file system for tests: folders, files (bytes, permission bits, time
// stamp, inode) and symbolic links, with the errno results Linux gives. Open files hold
// their file's data the way a descriptor holds an inode, so a file renamed over or
// removed while open stays readable through the open handle. New and written files are
// stamped from the clock.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/clock.h"
#include "host/host_fs.h"

class MemoryHostFs : public HostFs {
 public:
  explicit MemoryHostFs(Clock& clock);
  ~MemoryHostFs() override;

  // Test helpers. Paths are absolute; missing parent folders are made.
  void PutDir(const std::string& path);
  // Without a time the file is stamped from the clock.
  void PutFile(const std::string& path, std::string bytes, std::optional<int64_t> mtime = {},
               uint32_t mode = 0644);
  void PutLink(const std::string& path, const std::string& target);
  // The bytes of a file (links followed); nothing when it is missing or a folder.
  std::optional<std::string> GetFile(const std::string& path);
  bool Exists(const std::string& path);  // any kind of entry, links not followed
  // Every entry below `dir` (folders, files, links), as sorted absolute paths.
  std::vector<std::string> Entries(const std::string& dir = "/");
  void set_umask(uint32_t mask) { umask_ = mask; }
  // A file system that cannot swap names answers Exchange with EINVAL.
  void set_exchange(bool supported) { exchange_ = supported; }
  // Inode numbers of files gone for good (no name, no open handle) are given to the next
  // files made, the last freed first, as real file systems do; unset, every file has a new
  // number.
  void set_reuse_inodes(bool on) { reuse_inodes_ = on; }
  // The process id that Lock records for its holder.
  void set_pid(int64_t pid) { pid_ = pid; }
  // The process as an ordinary user who owns every file: the owner's permission bits then
  // decide opens, and the folder's bits the names made and removed in it (EACCES).
  void set_permissions_enforced(bool on) { permissions_enforced_ = on; }
  // The process as an ordinary user: the files it makes are this user's and group's, and it
  // may give a file only its own user and one of `groups` (SetOwner EPERM otherwise).
  // Unset, the process is root: its files are user 0's and every owner may be given.
  struct ProcessUser {
    uint32_t uid = 0;
    uint32_t gid = 0;
    std::vector<uint32_t> groups;
  };
  void set_process_user(std::optional<ProcessUser> user) { user_ = std::move(user); }
  // A disk of this many bytes: the files' bytes count against it, FreeSpace reports what
  // is left and a write that would pass it fails (ENOSPC). Unset, the disk is vast.
  void set_capacity(std::optional<uint64_t> bytes) { capacity_ = bytes; }
  // The bytes of every file.
  uint64_t UsedBytes() const;
  // ENOSPC when `growth` more bytes do not fit on the disk.
  int Reserve(uint64_t growth) const;

  int Open(const std::string& path, OpenMode mode, uint32_t perm,
           std::unique_ptr<HostFile>* out) override;
  int Stat(const std::string& path, HostStat* out) override;
  int RealFolder(const std::string& dir, std::string* out) override;
  int ListDir(const std::string& dir, std::vector<std::string>* names) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Exchange(const std::string& a, const std::string& b) override;
  int Remove(const std::string& path) override;
  int MakeDir(const std::string& path) override;
  int SetModTime(const std::string& path, int64_t mtime) override;
  int SetMode(const std::string& path, uint32_t mode) override;
  // Always allowed, as for root, unless a process user is set.
  int SetOwner(const std::string& path, uint32_t uid, uint32_t gid) override;
  int CheckOwnerKept(const std::string& folder, uint32_t uid, uint32_t gid) override;
  int SyncDir(const std::string& dir) override;
  int FollowLink(const std::string& path, std::string* out) override;
  // Locks of folders, kept beside the tree.
  int Lock(const std::string& path, std::unique_ptr<HostLock>* out, int64_t* holder) override;
  int LockHolder(const std::string& path, int64_t* holder) override;
  int CheckAccess(const std::string& path, Permission what) override;
  int FreeSpace(const std::string& path, uint64_t* bytes) override;

  struct Data {
    std::string bytes;
    uint32_t mode = 0644;
    int64_t mtime = 0;
    uint64_t changes = 0;  // the status-change time: counts every change
    uint64_t inode = 0;
    uint32_t uid = 0;
    uint32_t gid = 0;
  };

 private:
  enum class Kind { kDir, kFile, kLink };
  struct Node {
    Kind kind = Kind::kFile;
    std::shared_ptr<Data> data;  // files and folders (mode, time, inode)
    std::string target;          // links
  };
  enum class Follow { kNo, kYes };
  // The path without links (the last name followed only with kYes); the last name need
  // not exist, but its folder must. Returns 0 or an errno value.
  int Canonical(const std::string& path, Follow follow, std::string* out, int depth = 0);
  Node* Find(const std::string& canonical);
  std::shared_ptr<Data> NewData(uint32_t mode);
  bool HasChildren(const std::string& dir);
  // EACCES when the permissions are enforced and `data`'s owner bits do not allow `what`.
  int Allowed(const Data& data, Permission what) const;
  // The same for making or removing a name in the folder of the canonical path `c`.
  int FolderWritable(const std::string& c);

  Clock& clock_;
  std::map<std::string, Node> nodes_;  // canonical absolute path -> entry; "/" is the root
  uint64_t next_inode_ = 2;
  bool reuse_inodes_ = false;
  // Shared with the files' deleters, which may run after the host is gone.
  std::shared_ptr<std::vector<uint64_t>> freed_inodes_ = std::make_shared<std::vector<uint64_t>>();
  uint32_t umask_ = 022;
  bool exchange_ = true;
  int64_t pid_ = 1;
  std::shared_ptr<std::map<std::string, int64_t>> locks_ =
      std::make_shared<std::map<std::string, int64_t>>();  // path -> holder
  bool permissions_enforced_ = false;
  std::optional<ProcessUser> user_;
  // EPERM when the process user may not give a file this owner and group.
  int MayGiveOwner(uint32_t uid, uint32_t gid) const;
  std::optional<uint64_t> capacity_;
};
