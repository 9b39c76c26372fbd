// Host file primitives, on host paths (plain Linux paths). DOS path texts are translated
// above this layer (DosFs), so the translation runs unchanged over the real file system
// and over the in-memory one of the tests. Every call returns 0 or an errno value.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct HostStat {
  bool is_dir = false;
  bool is_other = false;  // neither a folder nor a regular file (a device, a pipe, a socket)
  uint64_t size = 0;
  int64_t mtime = 0;       // seconds since the epoch
  int64_t changed_ns = 0;  // last status change (any write, rename or mode change), ns
  uint32_t mode = 0;       // permission bits (07777)
  uint64_t device = 0;
  uint64_t inode = 0;
  uint32_t uid = 0;    // owner
  uint32_t gid = 0;    // group
  uint32_t names = 1;  // hard links: the names the file has
};

// Whether two looks found the same file, unchanged between them: the same device and inode,
// length, status-change and modification time.
inline bool SameFileUnchanged(const HostStat& a, const HostStat& b) {
  return a.device == b.device && a.inode == b.inode && a.size == b.size &&
         a.changed_ns == b.changed_ns && a.mtime == b.mtime;
}

// What a process may do with a file or folder; a folder is written when names are made or
// removed in it.
enum class Permission { kRead, kWrite, kReadWrite };

// Every mode that writes leaves a symbolic link at the last name alone: the open fails
// (ELOOP, or EEXIST for kCreateNew), so nothing is ever written through one. Whoever means
// to write where a link leads follows it first (DosFs decides where that is allowed).
enum class OpenMode {
  kRead,       // existing file, read only
  kCreate,     // create or truncate, write only
  kCreateNew,  // a new file, write only: EEXIST when anything stands under the name
  kAppend,     // create when missing, write at the end
  kReadWrite,  // create when missing, read and write anywhere
  kOverwrite,  // existing file, write only from the start, neither created nor truncated
};

// An open host file. Reads and writes move a position, except the *At forms.
class HostFile {
 public:
  virtual ~HostFile() = default;
  // Reads up to `n` bytes; sets *got (0 at the end of the file).
  virtual int Read(char* buf, size_t n, size_t* got) = 0;
  // Writes all `n` bytes or fails.
  virtual int Write(const char* buf, size_t n) = 0;
  virtual int ReadAt(uint64_t offset, char* buf, size_t n, size_t* got) = 0;
  virtual int WriteAt(uint64_t offset, const char* buf, size_t n) = 0;
  virtual int Size(uint64_t* size) = 0;
  // Forces the file's bytes to the disk. After StartSync it waits for that sync instead,
  // and reports how it ended.
  virtual int Sync() = 0;
  // Starts forcing the file's bytes, as written so far, to the disk and returns at once, so
  // that the wait overlaps other work; Sync (or Close, which reports nothing of it) then
  // waits for it. Nothing may be written after it. A host that cannot sync in the
  // background does it all in Sync.
  virtual void StartSync() {}
  // Closing twice does nothing; the destructor closes without reporting.
  virtual int Close() = 0;
  // Closes the file, reporting nothing, in the background where the host can: the last
  // close of a file that has been replaced or deleted frees its blocks, which may wait for
  // the disk. Nothing of the file may be used after it.
  virtual void CloseInBackground() { Close(); }
  // Sets the length of a file open for writing.
  virtual int Truncate(uint64_t size) {
    (void)size;
    return ENOSYS;
  }
  // Starts writing the first `n` bytes of the file to the disk, without waiting for them.
  virtual int StartWriteBack(uint64_t n) {
    (void)n;
    return 0;
  }
  virtual int SetMode(uint32_t mode) {
    (void)mode;
    return ENOSYS;
  }
  // The open file's identity, bits and length now.
  virtual int Identify(HostStat* out) {
    (void)out;
    return ENOSYS;
  }
  // What the file was when it was opened (the open looked anyway).
  virtual int OpenedAs(HostStat* out) { return Identify(out); }
  // For a file open for writing: 0 when no other open description of it exists anywhere,
  // so nobody is reading it or can still read it through an earlier open; EAGAIN when
  // one does; any other value when the host cannot tell.
  virtual int CheckUnshared() { return ENOSYS; }
  // A write lease on the file, however it was opened here: 0 when granted, which the host
  // does only while no other open description of the file exists anywhere, and from then
  // on makes anybody's open of it wait until the lease is given back; EAGAIN while another
  // open description exists; any other value where the host cannot grant one (a network
  // file system, a file of another owner).
  virtual int TakeWriteLease() { return ENOSYS; }
  // A read lease on the file, which must be open for reading only here: 0 when granted,
  // which the host does only while nobody has the file open for writing, and from then on
  // makes anybody's open of it for writing (or truncating it) wait until the lease is given
  // back; opens for reading go ahead. EAGAIN while somebody holds it open for writing; any
  // other value where the host cannot grant one, as TakeWriteLease.
  virtual int TakeReadLease() { return ENOSYS; }
  // Whether anybody began an open that the lease held (write lease: any open; read lease:
  // an open for writing) since it was granted; their open waits until it is given back.
  virtual bool LeaseBroken() { return false; }
  virtual void ReleaseLease() {}
  // Notes opens and closes of the file by anybody. The first call starts noting and returns
  // at once; each later one waits up to `timeout_ms` for one and adds those that came since
  // the last call to *opened and *closed. 0 when some came, ETIMEDOUT when none did, another
  // value when the host cannot tell.
  virtual int WaitForOpenOrClose(int timeout_ms, int* opened, int* closed) {
    (void)timeout_ms;
    (void)opened;
    (void)closed;
    return ENOSYS;
  }
  // Copies up to `n` bytes from `source`'s position to this file's position inside the
  // kernel, both positions moving on; *copied is 0 at the source's end. ENOSYS when the
  // host cannot do it for these two files: the caller then reads and writes.
  virtual int CopyFrom(HostFile& source, size_t n, size_t* copied) {
    (void)source;
    (void)n;
    *copied = 0;
    return ENOSYS;
  }
};

// An exclusive advisory lock on a file: held until destroyed, and given up by the kernel
// when its holder dies.
class HostLock {
 public:
  virtual ~HostLock() = default;
};

class HostFs {
 public:
  virtual ~HostFs() = default;
  // `perm` is used when the file is created. A folder is not opened (EISDIR), nor is
  // anything else that is no regular file (ENXIO).
  virtual int Open(const std::string& path, OpenMode mode, uint32_t perm,
                   std::unique_ptr<HostFile>* out) = 0;
  // Follows symbolic links.
  virtual int Stat(const std::string& path, HostStat* out) = 0;
  // Where the folder `dir` really is: every symbolic link on the way followed, "." and ".."
  // taken out (an absolute path). ENOENT or ENOTDIR when it is no folder.
  virtual int RealFolder(const std::string& dir, std::string* out) = 0;
  // Names in the folder, without "." and "..", in no particular order.
  virtual int ListDir(const std::string& dir, std::vector<std::string>* names) = 0;
  // Replaces `to` atomically when it exists. Links are not followed (a link is renamed).
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  // Swaps two existing names atomically: each then names the other's file. EINVAL or
  // ENOSYS where the file system cannot.
  virtual int Exchange(const std::string& a, const std::string& b) {
    (void)a;
    (void)b;
    return ENOSYS;
  }
  // Gives the file `from` (a link itself, not followed) the further name `to`, which must
  // not exist. ENOSYS or EPERM where the file system or this process cannot.
  virtual int Link(const std::string& from, const std::string& to) {
    (void)from;
    (void)to;
    return ENOSYS;
  }
  // Removes a file or a link (not a folder).
  virtual int Remove(const std::string& path) = 0;
  virtual int MakeDir(const std::string& path) = 0;
  // These two leave a symbolic link alone: a link's own time is set, and its bits are
  // not set at all (EOPNOTSUPP).
  virtual int SetModTime(const std::string& path, int64_t mtime) = 0;
  virtual int SetMode(const std::string& path, uint32_t mode) = 0;
  // Gives the file or folder (a link itself, not followed) this owner and group. EPERM
  // where this process may not.
  virtual int SetOwner(const std::string& path, uint32_t uid, uint32_t gid) {
    (void)path;
    (void)uid;
    (void)gid;
    return ENOSYS;
  }
  // Whether a file this process makes in the existing folder `folder` (the new version of
  // a file it replaces) gets or may be given the owner `uid` and group `gid`: 0 when it
  // does, EPERM when this process may not give them (SetOwner would fail), ENOSYS when the
  // host cannot tell. Changes nothing.
  virtual int CheckOwnerKept(const std::string& folder, uint32_t uid, uint32_t gid) {
    (void)folder;
    (void)uid;
    (void)gid;
    return ENOSYS;
  }
  // Makes a folder's entries (a rename into it) survive a power loss.
  virtual int SyncDir(const std::string& dir) = 0;
  // The path once its last name's symbolic links are followed, folders on the way left as
  // written: the path itself when it names no link (or nothing).
  virtual int FollowLink(const std::string& path, std::string* out) = 0;
  // FollowLink, and in *st the status of the file the result names: nothing when nothing is
  // there or it cannot be looked at. Where the host can, both come from one look.
  virtual int FollowLinkAndStat(const std::string& path, std::string* out,
                                std::optional<HostStat>* st) {
    if (int err = FollowLink(path, out); err != 0) return err;
    HostStat found;
    *st = Stat(*out, &found) == 0 ? std::optional<HostStat>(found) : std::nullopt;
    return 0;
  }
  // Takes the lock of the existing folder at `path` without waiting; nothing is created or
  // written. EWOULDBLOCK when another holder has it: *holder is then its process id, 0 when
  // the host cannot tell. ENOSYS where the host has no such locks.
  virtual int Lock(const std::string& path, std::unique_ptr<HostLock>* out, int64_t* holder) {
    (void)path;
    (void)out;
    *holder = 0;
    return ENOSYS;
  }
  // Tells, without taking the lock, who holds the lock of the folder at `path`:
  // *holder is the holder's process id, 0 when that cannot be read, or -1 when nobody does.
  virtual int LockHolder(const std::string& path, int64_t* holder) {
    (void)path;
    *holder = -1;
    return ENOSYS;
  }
  // 0 when this process may use the existing file or folder at `path` (links followed) as
  // asked; EACCES or EROFS when it may not; ENOENT when nothing is there.
  virtual int CheckAccess(const std::string& path, Permission what) = 0;
  // The bytes this process may still write on the file system that holds `path`.
  virtual int FreeSpace(const std::string& path, uint64_t* bytes) = 0;
  // Tells the host that the first `bytes` of the file will be read soon, so that it can
  // start bringing them in from the disk while the run does other work. Reports nothing:
  // it is a hint, and a file that is not there is simply not read ahead.
  virtual void WillRead(const std::string& path, uint64_t bytes) {
    (void)path;
    (void)bytes;
  }
  // Whether files may be opened for reading, and read, on several threads at once (each
  // file on one of them).
  virtual bool ReadsInParallel() const { return false; }
};

// The host folder of a host path and the name in it ("." for a path without a folder).
inline std::pair<std::string, std::string> SplitHostPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// `name` in the host folder `dir`.
inline std::string JoinHostPath(const std::string& dir, std::string_view name) {
  std::string out = dir;
  if (out.empty() || out.back() != '/') out.push_back('/');
  out.append(name);
  return out;
}
