/*
 * Puts a fault check in front of a wrapped file layer: a call asks FaultyHostFs::Check first and
 * reaches the base only when that returns 0. Open wraps the base's file in a FaultyFile, whose
 * calls go through the same Check under the path it was opened by, so the file system and its open
 * files share one set of faults, counters and hook. Faults are tried in the order they were added,
 * and the first that applies decides the error. A few lease and wait calls go straight to the
 * base.
 */
#include "support/faulty_host_fs.h"

#include <algorithm>

namespace {

// Holds a reference to the FaultyHostFs, which must outlive the file. Faults set or cleared after
// the open still affect it, since the list is consulted anew at each checked call.
class FaultyFile : public HostFile {
 public:
  FaultyFile(FaultyHostFs& fs, std::unique_ptr<HostFile> base, std::string path)
      : fs_(fs), base_(std::move(base)), path_(std::move(path)) {}

  int Read(char* buf, size_t n, size_t* got) override {
    *got = 0;
    if (int err = fs_.Check(HostOp::kRead, path_); err != 0) return err;
    return base_->Read(buf, n, got);
  }
  int Write(const char* buf, size_t n) override {
    uint64_t allowed = n;
    if (int err = fs_.Check(HostOp::kWrite, path_, {}, n, &allowed); err != 0) {
      // The part that fits is stored before the error goes back, so the file is left with a
      // partial write. The result of this inner write is dropped, because the caller gets the
      // fault's error.
      if (allowed > 0) base_->Write(buf, allowed);
      return err;
    }
    return base_->Write(buf, n);
  }
  int ReadAt(uint64_t offset, char* buf, size_t n, size_t* got) override {
    *got = 0;
    if (int err = fs_.Check(HostOp::kReadAt, path_); err != 0) return err;
    return base_->ReadAt(offset, buf, n, got);
  }
  // A byte limit counts bytes written, whatever their offset: writing the same range twice uses it
  // up twice.
  int WriteAt(uint64_t offset, const char* buf, size_t n) override {
    uint64_t allowed = n;
    if (int err = fs_.Check(HostOp::kWriteAt, path_, {}, n, &allowed); err != 0) {
      if (allowed > 0) base_->WriteAt(offset, buf, allowed);
      return err;
    }
    return base_->WriteAt(offset, buf, n);
  }
  int Size(uint64_t* size) override {
    if (int err = fs_.Check(HostOp::kSize, path_); err != 0) return err;
    return base_->Size(size);
  }
  int Sync() override {
    if (int err = fs_.Check(HostOp::kSync, path_); err != 0) return err;
    return base_->Sync();
  }
  int Truncate(uint64_t size) override {
    if (int err = fs_.Check(HostOp::kTruncate, path_); err != 0) return err;
    return base_->Truncate(size);
  }
  int SetMode(uint32_t mode) override {
    if (int err = fs_.Check(HostOp::kFileMode, path_); err != 0) return err;
    return base_->SetMode(mode);
  }
  int Identify(HostStat* out) override {
    if (int err = fs_.Check(HostOp::kIdentify, path_); err != 0) return err;
    return base_->Identify(out);
  }
  // Shares kIdentify with Identify, so a fault or count of that kind covers both.
  int OpenedAs(HostStat* out) override {
    if (int err = fs_.Check(HostOp::kIdentify, path_); err != 0) return err;
    return base_->OpenedAs(out);
  }
  int StartWriteBack(uint64_t n) override {
    if (int err = fs_.Check(HostOp::kWriteBack, path_, {}, n); err != 0) return err;
    return base_->StartWriteBack(n);
  }
  int CheckUnshared() override {
    if (int err = fs_.Check(HostOp::kCheckUnshared, path_); err != 0) return err;
    return base_->CheckUnshared();
  }
  int TakeWriteLease() override {
    if (int err = fs_.Check(HostOp::kLease, path_); err != 0) return err;
    return base_->TakeWriteLease();
  }
  int TakeReadLease() override {
    if (int err = fs_.Check(HostOp::kLease, path_); err != 0) return err;
    return base_->TakeReadLease();
  }
  // This call and the next two skip Check: they are not counted, run no hook and cannot be made to
  // fail.
  bool LeaseBroken() override { return base_->LeaseBroken(); }
  void ReleaseLease() override { base_->ReleaseLease(); }
  int WaitForOpenOrClose(int timeout_ms, int* opened, int* closed) override {
    return base_->WaitForOpenOrClose(timeout_ms, opened, closed);
  }
  int Close() override {
    // A repeated close does nothing and is not counted.
    if (closed_) return 0;
    closed_ = true;
    int err = fs_.Check(HostOp::kClose, path_);
    // The base file is closed even when a fault is due, so an injected error leaks no handle; the
    // fault's error wins over the base's.
    int base_err = base_->Close();
    return err != 0 ? err : base_err;
  }

 private:
  FaultyHostFs& fs_;
  std::unique_ptr<HostFile> base_;
  std::string path_;
  bool closed_ = false;
};

}  // namespace

int FaultyHostFs::Check(HostOp op, const std::string& path, std::optional<OpenMode> mode,
                        uint64_t n, uint64_t* allowed) {
  // Counts attempts, including those that are then made to fail.
  ++calls_[static_cast<size_t>(op)];
  // Runs before the faults are looked at, so a fault the hook adds or clears already counts for
  // this call.
  if (hook_) hook_(op, path);
  for (Active& a : faults_) {
    const HostFault& f = a.fault;
    if (f.op != op) continue;
    if (!f.path_part.empty() && path.find(f.path_part) == std::string::npos) continue;
    // A call that carries no mode never matches a fault that names one.
    if (f.open_mode && mode != f.open_mode) continue;
    if (f.bytes_allowed) {
      // With a limit of 100, a first write of 60 passes and leaves room for 40. A second write of
      // 60 gets allowed = 40 and the error; after that the room is 0 and every non-empty matching
      // write fails.
      const uint64_t room = *f.bytes_allowed - std::min(*f.bytes_allowed, a.written);
      if (n <= room) {
        a.written += n;
        // A write within the limit is still tested against the faults that follow.
        continue;
      }
      a.written += room;
      if (allowed != nullptr) *allowed = room;
      return f.error;
    }
    // Only calls that match and get this far are counted; one already failed by an earlier fault
    // is not. With From(3).Times(2), calls 1 and 2 pass, 3 and 4 fail, and 5 passes again.
    ++a.seen;
    if (a.seen < f.from_call) continue;
    if (f.times >= 0 && a.failed >= f.times) continue;
    ++a.failed;
    // A fault without a byte limit stores nothing of the write.
    if (allowed != nullptr) *allowed = 0;
    return f.error;
  }
  return 0;
}

// *out is set only on success. The file keeps the path as the caller spelled it, and path parts of
// faults are matched against that spelling.
int FaultyHostFs::Open(const std::string& path, OpenMode mode, uint32_t perm,
                       std::unique_ptr<HostFile>* out) {
  if (int err = Check(HostOp::kOpen, path, mode); err != 0) return err;
  std::unique_ptr<HostFile> file;
  if (int err = base_.Open(path, mode, perm, &file); err != 0) return err;
  *out = std::make_unique<FaultyFile>(*this, std::move(file), path);
  return 0;
}

int FaultyHostFs::Stat(const std::string& path, HostStat* out) {
  if (int err = Check(HostOp::kStat, path); err != 0) return err;
  return base_.Stat(path, out);
}

int FaultyHostFs::ListDir(const std::string& dir, std::vector<std::string>* names) {
  if (int err = Check(HostOp::kListDir, dir); err != 0) return err;
  return base_.ListDir(dir, names);
}

int FaultyHostFs::Rename(const std::string& from, const std::string& to) {
  // Both names are in the matched text, so a fault's path part can pick out the source, the target
  // or the pair.
  if (int err = Check(HostOp::kRename, from + "\n" + to); err != 0) return err;
  return base_.Rename(from, to);
}

int FaultyHostFs::Exchange(const std::string& a, const std::string& b) {
  if (int err = Check(HostOp::kExchange, a + "\n" + b); err != 0) return err;
  return base_.Exchange(a, b);
}

int FaultyHostFs::Link(const std::string& from, const std::string& to) {
  // Only the new name is matched here, unlike in Rename.
  if (int err = Check(HostOp::kLink, to); err != 0) return err;
  return base_.Link(from, to);
}

int FaultyHostFs::Remove(const std::string& path) {
  if (int err = Check(HostOp::kRemove, path); err != 0) return err;
  return base_.Remove(path);
}

int FaultyHostFs::MakeDir(const std::string& path) {
  if (int err = Check(HostOp::kMakeDir, path); err != 0) return err;
  return base_.MakeDir(path);
}

int FaultyHostFs::SetModTime(const std::string& path, int64_t mtime) {
  if (int err = Check(HostOp::kSetModTime, path); err != 0) return err;
  return base_.SetModTime(path, mtime);
}

int FaultyHostFs::SetMode(const std::string& path, uint32_t mode) {
  if (int err = Check(HostOp::kSetMode, path); err != 0) return err;
  return base_.SetMode(path, mode);
}

int FaultyHostFs::SyncDir(const std::string& dir) {
  if (int err = Check(HostOp::kSyncDir, dir); err != 0) return err;
  return base_.SyncDir(dir);
}

int FaultyHostFs::FollowLink(const std::string& path, std::string* out) {
  if (int err = Check(HostOp::kFollowLink, path); err != 0) return err;
  return base_.FollowLink(path, out);
}

int FaultyHostFs::SetOwner(const std::string& path, uint32_t uid, uint32_t gid) {
  if (int err = Check(HostOp::kSetOwner, path); err != 0) return err;
  return base_.SetOwner(path, uid, gid);
}

int FaultyHostFs::Lock(const std::string& path, std::unique_ptr<HostLock>* out, int64_t* holder) {
  *holder = 0;
  if (int err = Check(HostOp::kLock, path); err != 0) return err;
  return base_.Lock(path, out, holder);
}

// Counts and fails as kLock, together with Lock. The holder is preset, so an injected error leaves
// -1 there.
int FaultyHostFs::LockHolder(const std::string& path, int64_t* holder) {
  *holder = -1;
  if (int err = Check(HostOp::kLock, path); err != 0) return err;
  return base_.LockHolder(path, holder);
}

int FaultyHostFs::CheckAccess(const std::string& path, Permission what) {
  if (int err = Check(HostOp::kCheckAccess, path); err != 0) return err;
  return base_.CheckAccess(path, what);
}

int FaultyHostFs::FreeSpace(const std::string& path, uint64_t* bytes) {
  if (int err = Check(HostOp::kFreeSpace, path); err != 0) return err;
  return base_.FreeSpace(path, bytes);
}
