// The host file primitives on the real file system (POSIX calls).
#pragma once

#include "host/host_fs.h"

// Apart from WillRead and ReadsInParallel, the methods return 0 or an errno value.
class PosixHostFs : public HostFs {
 public:
  int Open(const std::string& path, OpenMode mode, uint32_t perm,
           std::unique_ptr<HostFile>* out) override;
  int Stat(const std::string& path, HostStat* out) override;
  int RealFolder(const std::string& dir, std::string* out) override;
  int ListDir(const std::string& dir, std::vector<std::string>* names) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Exchange(const std::string& a, const std::string& b) override;
  int Link(const std::string& from, const std::string& to) override;
  int Remove(const std::string& path) override;
  int MakeDir(const std::string& path) override;
  // Sets whole seconds, leaves the access time alone and, on a link, changes the link itself.
  int SetModTime(const std::string& path, int64_t mtime) override;
  int SetMode(const std::string& path, uint32_t mode) override;
  int SetOwner(const std::string& path, uint32_t uid, uint32_t gid) override;
  int CheckOwnerKept(const std::string& folder, uint32_t uid, uint32_t gid) override;
  int SyncDir(const std::string& dir) override;
  int FollowLink(const std::string& path, std::string* out) override;
  // Where lstat fails, as for a missing name, this still returns 0, with `st` empty and the path
  // reached in `out`; a chain of 40 links gives ELOOP.
  int FollowLinkAndStat(const std::string& path, std::string* out,
                        std::optional<HostStat>* st) override;
  int Lock(const std::string& path, std::unique_ptr<HostLock>* out, int64_t* holder) override;
  // `holder` becomes -1 when the lock is free or the folder missing, 0 when the holder cannot be
  // named, else its process id.
  int LockHolder(const std::string& path, int64_t* holder) override;
  int CheckAccess(const std::string& path, Permission what) override;
  int FreeSpace(const std::string& path, uint64_t* bytes) override;
  void WillRead(const std::string& path, uint64_t bytes) override;
  bool ReadsInParallel() const override { return true; }
};
