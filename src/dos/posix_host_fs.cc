/*
 * Carries out file system work through Linux system calls and reports each result as 0 or an errno
 * value. Open makes sure it got a regular file, then hands the descriptor and the stat data of
 * that moment to a PosixFile, which owns the descriptor until Close or destruction. Read, Write
 * and CopyFrom use and advance the descriptor's file position, while ReadAt and WriteAt take an
 * offset and leave that position alone. The path methods keep no state between calls.
 */
#include "dos/posix_host_fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace {

// The mask drops the file type and keeps the permission, set-id and sticky bits: st_mode 0100644
// gives mode 0644. The time loses its fraction of a second.
void FillStat(const struct stat& st, HostStat* out) {
  out->is_dir = S_ISDIR(st.st_mode);
  out->is_other = !out->is_dir && !S_ISREG(st.st_mode);
  out->size = static_cast<uint64_t>(st.st_size);
  out->mtime = static_cast<int64_t>(st.st_mtim.tv_sec);
  out->mode = static_cast<uint32_t>(st.st_mode & 07777);
  out->device = static_cast<uint64_t>(st.st_dev);
  out->inode = static_cast<uint64_t>(st.st_ino);
}

class PosixFile : public HostFile {
 public:
  PosixFile(int fd, const struct stat& opened) : fd_(fd), opened_(opened) {}
  ~PosixFile() override { Close(); }

  // One read may give fewer than n bytes without being at the end; for n above 0, only a result of
  // 0 with *got == 0 means the end of the file.
  int Read(char* buf, size_t n, size_t* got) override {
    *got = 0;
    for (;;) {
      ssize_t r = ::read(fd_, buf, n);
      if (r >= 0) {
        *got = static_cast<size_t>(r);
        return 0;
      }
      if (errno != EINTR) return errno;
    }
  }

  // The system may take only part of the bytes: when 4 of 10 are taken, the next round sends the
  // other 6 from buf + 4. After an error, the part already taken stays in the file.
  int Write(const char* buf, size_t n) override {
    while (n > 0) {
      ssize_t w = ::write(fd_, buf, n);
      if (w < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      if (w == 0) return EIO;
      buf += w;
      n -= static_cast<size_t>(w);
    }
    return 0;
  }

  // Repeats short reads, so a result of 0 with *got < n means the file ended. On an error *got
  // still counts the bytes read before it.
  int ReadAt(uint64_t offset, char* buf, size_t n, size_t* got) override {
    *got = 0;
    while (*got < n) {
      ssize_t r = ::pread(fd_, buf + *got, n - *got, static_cast<off_t>(offset + *got));
      if (r < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      if (r == 0) break;
      *got += static_cast<size_t>(r);
    }
    return 0;
  }

  int WriteAt(uint64_t offset, const char* buf, size_t n) override {
    size_t done = 0;
    while (done < n) {
      ssize_t w = ::pwrite(fd_, buf + done, n - done, static_cast<off_t>(offset + done));
      if (w < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      if (w == 0) return EIO;
      done += static_cast<size_t>(w);
    }
    return 0;
  }

  int Size(uint64_t* size) override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return errno;
    *size = static_cast<uint64_t>(st.st_size);
    return 0;
  }

  int Sync() override { return ::fsync(fd_) == 0 ? 0 : errno; }

  // Null offsets make the kernel use and advance both file positions, so after ENOSYS a caller can
  // go on with Read and Write where the copying stopped. One call may copy fewer than n bytes.
  int CopyFrom(HostFile& source, size_t n, size_t* copied) override {
    *copied = 0;
    auto* from = dynamic_cast<PosixFile*>(&source);
    if (from == nullptr) return ENOSYS;
    for (;;) {
      ssize_t c = ::copy_file_range(from->fd_, nullptr, fd_, nullptr, n, 0);
      if (c >= 0) {
        *copied = static_cast<size_t>(c);
        return 0;
      }
      switch (errno) {
        case EINTR:
          continue;
        // Kernels and file systems that cannot copy these two files themselves.
        case ENOSYS:
        case EXDEV:
        case EINVAL:
        case EOPNOTSUPP:
        // copy_file_range gives EBADF for a target opened with O_APPEND, so appending also falls
        // back to plain reads and writes.
        case EBADF:
        case ETXTBSY:
          return ENOSYS;
        default:
          return errno;
      }
    }
  }

  int Truncate(uint64_t size) override {
    for (;;) {
      if (::ftruncate(fd_, static_cast<off_t>(size)) == 0) return 0;
      if (errno != EINTR) return errno;
    }
  }

  int StartWriteBack(uint64_t n) override {
    // sync_file_range takes a length of 0 to mean everything up to the end of the file, so an
    // empty range must stop here.
    if (n == 0) return 0;
    return ::sync_file_range(fd_, 0, static_cast<off_t>(n), SYNC_FILE_RANGE_WRITE) == 0 ? 0 : errno;
  }

  int SetMode(uint32_t mode) override {
    return ::fchmod(fd_, static_cast<mode_t>(mode & 07777)) == 0 ? 0 : errno;
  }

  int Identify(HostStat* out) override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) return errno;
    FillStat(st, out);
    return 0;
  }

  // Answers from the stat data taken at open: later changes of size, time or mode do not show,
  // whereas Identify asks the descriptor again.
  int OpenedAs(HostStat* out) override {
    FillStat(opened_, out);
    return 0;
  }

  // A write lease is granted only while this is the file's one open description; it is
  // given back at once, before anybody could ask for the file.
  int CheckUnshared() override {
    if (::fcntl(fd_, F_SETLEASE, F_WRLCK) != 0) {
      return errno == EAGAIN || errno == EBUSY ? EAGAIN : errno;
    }
    ::fcntl(fd_, F_SETLEASE, F_UNLCK);
    return 0;
  }

  int Close() override {
    if (fd_ < 0) return 0;
    // fd_ is cleared before the close, so a second Close or the destructor cannot close a number
    // the system has since given to another file.
    int fd = fd_;
    fd_ = -1;
    // The descriptor is gone whatever close reports; an error here is a late write error.
    return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
  }

 private:
  int fd_;
  struct stat opened_;
};

}  // namespace

int PosixHostFs::Open(const std::string& path, OpenMode mode, uint32_t perm,
                      std::unique_ptr<HostFile>* out) {
  // Non-blocking, so that a FIFO in a file's place is never waited on; it has no effect on
  // a regular file.
  int flags = O_CLOEXEC | O_NONBLOCK;
  switch (mode) {
    case OpenMode::kRead:
      flags |= O_RDONLY;
      break;
    case OpenMode::kCreate:
      flags |= O_WRONLY | O_CREAT | O_TRUNC;
      break;
    case OpenMode::kAppend:
      flags |= O_WRONLY | O_CREAT | O_APPEND;
      break;
    case OpenMode::kReadWrite:
      flags |= O_RDWR | O_CREAT;
      break;
    // Neither creates nor truncates: the old bytes stay until they are written over. A symbolic
    // link as the last part of the path fails with ELOOP.
    case OpenMode::kOverwrite:
      flags |= O_WRONLY | O_NOFOLLOW;
      break;
  }
  int fd;
  do {
    fd = ::open(path.c_str(), flags, static_cast<mode_t>(perm));
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  // A folder opens for reading on Linux; as a file it is refused, as DOS does. So is
  // anything else that is no regular file (a FIFO, a socket, a device).
  struct stat st;
  int err = ::fstat(fd, &st) != 0  ? errno
            : S_ISDIR(st.st_mode)  ? EISDIR
            : !S_ISREG(st.st_mode) ? ENXIO
                                   : 0;
  if (err != 0) {
    ::close(fd);
    return err;
  }
  *out = std::make_unique<PosixFile>(fd, st);
  return 0;
}

int PosixHostFs::Stat(const std::string& path, HostStat* out) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return errno;
  FillStat(st, out);
  return 0;
}

int PosixHostFs::ListDir(const std::string& dir, std::vector<std::string>* names) {
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return errno;
  names->clear();
  for (;;) {
    // readdir returns null both at the end and on an error; only an errno cleared beforehand tells
    // the two apart. It is saved after the loop because closedir may change it.
    errno = 0;
    struct dirent* e = ::readdir(d);
    if (e == nullptr) break;
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    names->emplace_back(e->d_name);
  }
  int err = errno;
  ::closedir(d);
  return err;
}

int PosixHostFs::Rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Both paths must exist; they swap in one atomic step, so neither name is missing at any moment.
int PosixHostFs::Exchange(const std::string& a, const std::string& b) {
  return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0 ? 0 : errno;
}

int PosixHostFs::Remove(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

int PosixHostFs::MakeDir(const std::string& path) {
  return ::mkdir(path.c_str(), 0777) == 0 ? 0 : errno;
}

int PosixHostFs::SetModTime(const std::string& path, int64_t mtime) {
  struct timespec times[2];
  // UTIME_OMIT leaves the access time as it is, and this tv_sec is then ignored.
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(mtime);
  times[1].tv_nsec = 0;
  return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0 ? 0 : errno;
}

int PosixHostFs::SetMode(const std::string& path, uint32_t mode) {
  return ::chmod(path.c_str(), static_cast<mode_t>(mode & 07777)) == 0 ? 0 : errno;
}

// Syncing a file does not by itself make its folder entry durable; after a create or rename the
// folder needs its own sync.
int PosixHostFs::SyncDir(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int err = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  // Some file systems cannot sync a folder; their entries are as safe as they get.
  return err == EINVAL ? 0 : err;
}

// Follows links in the last path component only. A relative target replaces what follows the last
// slash: /a/b/x pointing to ../c becomes /a/b/../c. A path that lstat cannot read is returned with
// 0, so a dangling link yields the name it points to.
int PosixHostFs::FollowLink(const std::string& path, std::string* out) {
  std::string p = path;
  for (int links = 0; links < 40; ++links) {
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      *out = std::move(p);
      return 0;
    }
    char target[PATH_MAX];
    const ssize_t n = ::readlink(p.c_str(), target, sizeof target);
    if (n < 0) return errno;
    // readlink cuts a long target without an error, so a full buffer may hold only part of it.
    if (static_cast<size_t>(n) == sizeof target) return ENAMETOOLONG;
    if (target[0] == '/') {
      p.assign(target, static_cast<size_t>(n));
    } else {
      const size_t slash = p.rfind('/');
      p.erase(slash == std::string::npos ? 0 : slash + 1);
      p.append(target, static_cast<size_t>(n));
    }
  }
  return ELOOP;
}

int PosixHostFs::CheckAccess(const std::string& path, Permission what) {
  const int how = what == Permission::kRead    ? R_OK
                  : what == Permission::kWrite ? W_OK
                                               : R_OK | W_OK;
  // The effective user and group decide, as they do for an open.
  return ::faccessat(AT_FDCWD, path.c_str(), how, AT_EACCESS) == 0 ? 0 : errno;
}

// f_bavail counts the blocks open to unprivileged users, in units of f_frsize: 1000 blocks of 4096
// give 4096000 bytes.
int PosixHostFs::FreeSpace(const std::string& path, uint64_t* bytes) {
  struct statvfs vfs;
  if (::statvfs(path.c_str(), &vfs) != 0) return errno;
  *bytes = static_cast<uint64_t>(vfs.f_bavail) * static_cast<uint64_t>(vfs.f_frsize);
  return 0;
}
