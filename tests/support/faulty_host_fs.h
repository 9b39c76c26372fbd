// A host file layer that fails chosen calls on demand: wraps any HostFs and, for each
// fault set, makes the matching calls return an errno value (a full disk, a refused
// create, a failed rename or sync). Counts every call and can run a test's hook before
// each, so a test can act "in the instant" before a given call.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/host_fs.h"

enum class HostOp {
  // HostFs calls
  kOpen,
  kStat,
  kListDir,
  kRename,
  kExchange,
  kLink,
  kRemove,
  kMakeDir,
  kSetModTime,
  kSetMode,
  kSetOwner,
  kSyncDir,
  kFollowLink,
  kLock,
  kCheckAccess,
  kFreeSpace,
  // HostFile calls
  kRead,
  kWrite,
  kReadAt,
  kWriteAt,
  kSize,
  kSync,
  kClose,
  kTruncate,
  kFileMode,
  kIdentify,
  kCheckUnshared,
  kLease,
  kWriteBack,
  kCount
};

// Which calls fail and how: HostFault(HostOp::kWrite, ENOSPC).Path("DIR1").Allow(100).
struct HostFault {
  HostFault(HostOp op_in, int error_in) : op(op_in), error(error_in) {}
  HostFault& From(int n) {
    from_call = n;
    return *this;
  }
  HostFault& Times(int n) {
    times = n;
    return *this;
  }
  HostFault& Path(std::string part) {
    path_part = std::move(part);
    return *this;
  }
  HostFault& Mode(OpenMode m) {
    open_mode = m;
    return *this;
  }
  HostFault& Allow(uint64_t bytes) {
    bytes_allowed = bytes;
    return *this;
  }

  HostOp op;
  int error;          // errno value the call returns
  int from_call = 1;  // the first matching call that fails (1-based)
  int times = -1;     // how many matching calls fail from there; -1 = all
  // Only calls on a path containing this (files: the path they were opened by; renames:
  // "from\nto"; swaps: "a\nb").
  std::string path_part;
  std::optional<OpenMode> open_mode;  // kOpen: only opens in this mode
  // kWrite/kWriteAt: matching files take this many bytes in all; the write that passes
  // the limit stores what fits and fails (a disk filling up). from_call is then ignored.
  std::optional<uint64_t> bytes_allowed;
};

class FaultyHostFs : public HostFs {
 public:
  explicit FaultyHostFs(HostFs& base) : base_(base) {}

  void Fail(HostFault fault) { faults_.push_back(Active{std::move(fault)}); }
  void ClearFaults() { faults_.clear(); }
  // Called before every call, with its kind and path (files: the opened path).
  void SetHook(std::function<void(HostOp, const std::string&)> hook) { hook_ = std::move(hook); }
  int calls(HostOp op) const { return calls_[static_cast<size_t>(op)]; }
  void ResetCounts() { calls_.fill(0); }

  int Open(const std::string& path, OpenMode mode, uint32_t perm,
           std::unique_ptr<HostFile>* out) override;
  int Stat(const std::string& path, HostStat* out) override;
  int RealFolder(const std::string& dir, std::string* out) override {
    return base_.RealFolder(dir, out);
  }
  int ListDir(const std::string& dir, std::vector<std::string>* names) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Exchange(const std::string& a, const std::string& b) override;
  int Link(const std::string& from, const std::string& to) override;
  int Remove(const std::string& path) override;
  int MakeDir(const std::string& path) override;
  int SetModTime(const std::string& path, int64_t mtime) override;
  int SetMode(const std::string& path, uint32_t mode) override;
  int SetOwner(const std::string& path, uint32_t uid, uint32_t gid) override;
  int CheckOwnerKept(const std::string& folder, uint32_t uid, uint32_t gid) override {
    return base_.CheckOwnerKept(folder, uid, gid);
  }
  int SyncDir(const std::string& dir) override;
  int FollowLink(const std::string& path, std::string* out) override;
  int Lock(const std::string& path, std::unique_ptr<HostLock>* out, int64_t* holder) override;
  int LockHolder(const std::string& path, int64_t* holder) override;
  int CheckAccess(const std::string& path, Permission what) override;
  int FreeSpace(const std::string& path, uint64_t* bytes) override;

  // For the wrapped files: the error to give this call, or 0. For a write, *allowed
  // receives how many of the n bytes may still be stored.
  int Check(HostOp op, const std::string& path, std::optional<OpenMode> mode = {}, uint64_t n = 0,
            uint64_t* allowed = nullptr);

 private:
  struct Active {
    HostFault fault;
    int seen = 0;
    int failed = 0;
    uint64_t written = 0;
  };

  HostFs& base_;
  std::vector<Active> faults_;
  std::function<void(HostOp, const std::string&)> hook_;
  std::array<int, static_cast<size_t>(HostOp::kCount)> calls_{};
};
