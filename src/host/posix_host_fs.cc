#include "host/posix_host_fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>  // renameat2
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

void FillStat(const struct stat& st, HostStat* out) {
  out->is_dir = S_ISDIR(st.st_mode);
  out->is_other = !out->is_dir && !S_ISREG(st.st_mode);
  out->size = static_cast<uint64_t>(st.st_size);
  out->mtime = static_cast<int64_t>(st.st_mtim.tv_sec);
  out->changed_ns = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  out->mode = static_cast<uint32_t>(st.st_mode & 07777);
  out->device = static_cast<uint64_t>(st.st_dev);
  out->inode = static_cast<uint64_t>(st.st_ino);
  out->uid = static_cast<uint32_t>(st.st_uid);
  out->gid = static_cast<uint32_t>(st.st_gid);
  out->names = static_cast<uint32_t>(st.st_nlink);
}

// The notice that somebody opens a leased file comes as SIGIO, whose default action ends
// the process: the run asks for the notice itself (F_GETLEASE) and takes no signal.
void IgnoreLeaseSignal() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction old {};
    if (::sigaction(SIGIO, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) {
      ::signal(SIGIO, SIG_IGN);
    }
  });
}

int SyncDescriptor(int fd) {
  for (;;) {
    if (::fsync(fd) == 0) return 0;
    if (errno != EINTR) return errno;
  }
}

// One thread that does, in turn, the calls on files that wait for the disk and that the run
// need not wait for at once: syncs (HostFile::StartSync) and the closes that free a replaced
// file's blocks (HostFile::CloseInBackground). The run goes on with its work meanwhile.
// Every sync of the process is made here, those the run waits for at once included, so the
// syncs keep the order in which the run asked for them. It lives as long as the process,
// idle between calls; the process's end takes it along.
class BackgroundWork {
 public:
  static BackgroundWork& Get() {
    static BackgroundWork* const work = new BackgroundWork;  // never destroyed: see above
    return *work;
  }

  // The descriptor stays open until the result is taken.
  std::future<int> Sync(int fd) {
    return Queue(std::packaged_task<int()>([fd] { return SyncDescriptor(fd); }));
  }
  // The descriptor is the thread's from now on.
  void Close(int fd) {
    Queue(std::packaged_task<int()>([fd] { return ::close(fd); }));
  }

 private:
  std::future<int> Queue(std::packaged_task<int()> task) {
    std::future<int> result = task.get_future();
    if (!working_) {
      task();  // no thread to be had: the call is made here and now
      return result;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back(std::move(task));
    }
    wake_.notify_one();
    return result;
  }

  BackgroundWork() {
    try {
      std::thread([this] { Work(); }).detach();
      working_ = true;
    } catch (const std::system_error&) {  // a limit on threads: every call waits instead
    }
  }

  void Work() {
    for (;;) {
      std::packaged_task<int()> task;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [this] { return !queue_.empty(); });
        task = std::move(queue_.front());
        queue_.pop_front();
      }
      task();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::packaged_task<int()>> queue_;
  bool working_ = false;  // the thread runs
};

class PosixFile : public HostFile {
 public:
  PosixFile(int fd, const struct stat& opened) : fd_(fd), opened_(opened) {}
  ~PosixFile() override { Close(); }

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

  int Sync() override {
    StartSync();
    return sync_.valid() ? sync_.get() : EBADF;
  }
  void StartSync() override {
    if (fd_ >= 0 && !sync_.valid()) sync_ = BackgroundWork::Get().Sync(fd_);
  }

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

  int OpenedAs(HostStat* out) override {
    FillStat(opened_, out);
    return 0;
  }

  // A write lease is granted only while this is the file's one open description; it is
  // given back at once, before anybody could ask for the file.
  int CheckUnshared() override {
    IgnoreLeaseSignal();
    if (::fcntl(fd_, F_SETLEASE, F_WRLCK) != 0) {
      return errno == EAGAIN || errno == EBUSY ? EAGAIN : errno;
    }
    ::fcntl(fd_, F_SETLEASE, F_UNLCK);
    return 0;
  }

  int TakeWriteLease() override { return TakeLease(F_WRLCK); }
  int TakeReadLease() override { return TakeLease(F_RDLCK); }

  // While a lease is being broken the host reports the kind it is to become.
  bool LeaseBroken() override { return ::fcntl(fd_, F_GETLEASE) != lease_; }

  void ReleaseLease() override {
    ::fcntl(fd_, F_SETLEASE, F_UNLCK);
    lease_ = F_UNLCK;
  }

  int WaitForOpenOrClose(int timeout_ms, int* opened, int* closed) override {
    if (notify_fd_ < 0) {
      // Watched through the descriptor, so that it is this very file even once renamed.
      notify_fd_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
      if (notify_fd_ < 0) return errno;
      const std::string self = "/proc/self/fd/" + std::to_string(fd_);
      if (::inotify_add_watch(notify_fd_, self.c_str(),
                              IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0) {
        const int err = errno;
        ::close(notify_fd_);
        notify_fd_ = -1;
        return err;
      }
      return 0;
    }
    pollfd p{notify_fd_, POLLIN, 0};
    const int n = ::poll(&p, 1, timeout_ms);
    if (n < 0) return errno == EINTR ? 0 : errno;
    if (n == 0) return ETIMEDOUT;
    alignas(inotify_event) char events[4096];
    for (;;) {
      const ssize_t got = ::read(notify_fd_, events, sizeof events);
      if (got <= 0) break;
      for (ssize_t at = 0; at < got;) {
        const auto* e = reinterpret_cast<const inotify_event*>(events + at);
        if (e->mask & IN_OPEN) ++*opened;
        if (e->mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)) ++*closed;
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
    return 0;
  }

  void CloseInBackground() override {
    if (fd_ < 0 || sync_.valid()) {
      Close();
      return;
    }
    if (notify_fd_ >= 0) {
      ::close(notify_fd_);
      notify_fd_ = -1;
    }
    BackgroundWork::Get().Close(std::exchange(fd_, -1));
  }

  int Close() override {
    if (notify_fd_ >= 0) {
      ::close(notify_fd_);
      notify_fd_ = -1;
    }
    if (fd_ < 0) return 0;
    if (sync_.valid()) sync_.wait();  // the descriptor is the sync's until it is done
    int fd = fd_;
    fd_ = -1;
    // The descriptor is gone whatever close reports; an error here is a late write error.
    return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
  }

 private:
  int TakeLease(int kind) {
    IgnoreLeaseSignal();
    if (::fcntl(fd_, F_SETLEASE, kind) == 0) {
      lease_ = kind;
      return 0;
    }
    return errno == EAGAIN || errno == EBUSY ? EAGAIN : errno;
  }

  int fd_;
  struct stat opened_;
  int lease_ = F_UNLCK;    // the lease held: F_RDLCK, F_WRLCK or none
  int notify_fd_ = -1;     // inotify instance of WaitForOpenOrClose
  std::future<int> sync_;  // the sync StartSync handed on, until Sync takes its result
};

class PosixLock : public HostLock {
 public:
  explicit PosixLock(int fd) : fd_(fd) {}
  ~PosixLock() override { ::close(fd_); }  // the lock goes with the descriptor

 private:
  int fd_;
};

int Flock(int fd, int operation) {
  for (;;) {
    if (::flock(fd, operation) == 0) return 0;
    if (errno != EINTR) return errno == EAGAIN ? EWOULDBLOCK : errno;
  }
}

// The process id of whoever holds a flock on the file open as `fd`, from the kernel's list
// of locks ("1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF": pid, device in hex, inode);
// 0 when the list cannot be read (a /proc the service hides) or does not name it.
int64_t FlockHolder(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return 0;
  char device[64];
  std::snprintf(device, sizeof device, "%02x:%02x:%llu", ::major(st.st_dev), ::minor(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  FILE* locks = std::fopen("/proc/locks", "re");
  if (locks == nullptr) return 0;
  int64_t pid = 0;
  char line[256];
  while (pid == 0 && std::fgets(line, sizeof line, locks) != nullptr) {
    char kind[16], type[16], access[16], where[64];
    long long id = 0;
    // A waiter's line ("1: -> FLOCK ...") does not scan: only holders count.
    if (std::sscanf(line, "%*d: %15s %15s %15s %lld %63s", kind, type, access, &id, where) == 5 &&
        std::strcmp(kind, "FLOCK") == 0 && std::strcmp(where, device) == 0 && id > 0) {
      pid = id;
    }
  }
  std::fclose(locks);
  return pid;
}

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
      flags |= O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW;
      break;
    case OpenMode::kCreateNew:
      flags |= O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
      break;
    case OpenMode::kAppend:
      flags |= O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW;
      break;
    case OpenMode::kReadWrite:
      flags |= O_RDWR | O_CREAT | O_NOFOLLOW;
      break;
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

int PosixHostFs::RealFolder(const std::string& dir, std::string* out) {
  char* real = ::realpath(dir.c_str(), nullptr);
  if (real == nullptr) return errno;
  struct stat st;
  const int err = ::stat(real, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  if (err == 0) *out = real;
  std::free(real);
  return err;
}

int PosixHostFs::ListDir(const std::string& dir, std::vector<std::string>* names) {
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return errno;
  names->clear();
  for (;;) {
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

int PosixHostFs::Exchange(const std::string& a, const std::string& b) {
  return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0 ? 0 : errno;
}

int PosixHostFs::Link(const std::string& from, const std::string& to) {
  return ::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) == 0 ? 0 : errno;
}

int PosixHostFs::Remove(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

int PosixHostFs::MakeDir(const std::string& path) {
  return ::mkdir(path.c_str(), 0777) == 0 ? 0 : errno;
}

int PosixHostFs::SetModTime(const std::string& path, int64_t mtime) {
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(mtime);
  times[1].tv_nsec = 0;
  return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

int PosixHostFs::SetMode(const std::string& path, uint32_t mode) {
  const auto bits = static_cast<mode_t>(mode & 07777);
  if (::fchmodat(AT_FDCWD, path.c_str(), bits, AT_SYMLINK_NOFOLLOW) == 0) return 0;
  if (errno != EOPNOTSUPP && errno != ENOTSUP) return errno;
  // The C library needs /proc to set the bits of a name that is no link without following
  // one; without it, a name that is no link has them set as it stands.
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return errno;
  if (S_ISLNK(st.st_mode)) return EOPNOTSUPP;
  return ::chmod(path.c_str(), bits) == 0 ? 0 : errno;
}

int PosixHostFs::SetOwner(const std::string& path, uint32_t uid, uint32_t gid) {
  return ::lchown(path.c_str(), static_cast<uid_t>(uid), static_cast<gid_t>(gid)) == 0 ? 0 : errno;
}

namespace {

// Whether this process may give a file any owner: CAP_CHOWN among its effective
// capabilities (a service's ambient one, or root's), as the kernel's status file tells;
// without that file, whether it runs as root.
bool MayChown() {
  FILE* status = std::fopen("/proc/self/status", "re");
  if (status == nullptr) return ::geteuid() == 0;
  bool may = false;
  char line[256];
  while (std::fgets(line, sizeof line, status) != nullptr) {
    unsigned long long caps = 0;
    if (std::sscanf(line, "CapEff: %llx", &caps) == 1) {
      may = (caps & 1ULL) != 0;  // bit 0: CAP_CHOWN
      break;
    }
  }
  std::fclose(status);
  return may;
}

}  // namespace

int PosixHostFs::CheckOwnerKept(const std::string& folder, uint32_t uid, uint32_t gid) {
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0) return errno;
  // What a new file gets: this process's user, and the folder's group in a setgid folder.
  const uid_t made_uid = ::geteuid();
  const gid_t made_gid = (st.st_mode & S_ISGID) != 0 ? st.st_gid : ::getegid();
  if (made_uid == uid && made_gid == gid) return 0;
  if (MayChown()) return 0;
  // Otherwise the owner stays this user, and the group may be one it belongs to.
  if (made_uid != uid) return EPERM;
  if (gid == ::getegid()) return 0;
  const int count = ::getgroups(0, nullptr);
  if (count <= 0) return EPERM;
  std::vector<gid_t> groups(static_cast<size_t>(count));
  const int got = ::getgroups(count, groups.data());
  for (int i = 0; i < got; ++i) {
    if (groups[static_cast<size_t>(i)] == gid) return 0;
  }
  return EPERM;
}

int PosixHostFs::SyncDir(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int err = BackgroundWork::Get().Sync(fd).get();
  ::close(fd);
  // Some file systems cannot sync a folder; their entries are as safe as they get.
  return err == EINVAL ? 0 : err;
}

int PosixHostFs::FollowLink(const std::string& path, std::string* out) {
  std::optional<HostStat> st;
  return FollowLinkAndStat(path, out, &st);
}

int PosixHostFs::FollowLinkAndStat(const std::string& path, std::string* out,
                                   std::optional<HostStat>* found) {
  found->reset();
  std::string p = path;
  for (int links = 0; links < 40; ++links) {
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0) {
      *out = std::move(p);
      return 0;
    }
    if (!S_ISLNK(st.st_mode)) {
      // The status of a name that is no link is that of its file.
      FillStat(st, &found->emplace());
      *out = std::move(p);
      return 0;
    }
    char target[PATH_MAX];
    const ssize_t n = ::readlink(p.c_str(), target, sizeof target);
    if (n < 0) return errno;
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

int PosixHostFs::Lock(const std::string& path, std::unique_ptr<HostLock>* out, int64_t* holder) {
  *holder = 0;
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  int err = Flock(fd, LOCK_EX | LOCK_NB);
  if (err == EWOULDBLOCK) *holder = FlockHolder(fd);
  // A network file system that takes no lock on a folder (NFS turns flock into a write
  // lock, which a folder opened for reading cannot take): no such locks here.
  if (err == EBADF || err == ENOLCK || err == EOPNOTSUPP) err = ENOSYS;
  if (err != 0) {
    ::close(fd);
    return err;
  }
  *out = std::make_unique<PosixLock>(fd);
  return 0;
}

int PosixHostFs::LockHolder(const std::string& path, int64_t* holder) {
  *holder = -1;
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno == ENOENT ? 0 : errno;
  int err = Flock(fd, LOCK_SH | LOCK_NB);
  if (err == 0) {
    ::flock(fd, LOCK_UN);
  } else if (err == EWOULDBLOCK) {
    err = 0;
    *holder = FlockHolder(fd);
  }
  ::close(fd);
  return err;
}

int PosixHostFs::CheckAccess(const std::string& path, Permission what) {
  const int how = what == Permission::kRead    ? R_OK
                  : what == Permission::kWrite ? W_OK
                                               : R_OK | W_OK;
  // The effective user and group decide, as they do for an open.
  return ::faccessat(AT_FDCWD, path.c_str(), how, AT_EACCESS) == 0 ? 0 : errno;
}

int PosixHostFs::FreeSpace(const std::string& path, uint64_t* bytes) {
  struct statvfs vfs;
  if (::statvfs(path.c_str(), &vfs) != 0) return errno;
  *bytes = static_cast<uint64_t>(vfs.f_bavail) * static_cast<uint64_t>(vfs.f_frsize);
  return 0;
}

void PosixHostFs::WillRead(const std::string& path, uint64_t bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    ::posix_fadvise(fd, 0, static_cast<off_t>(std::min<uint64_t>(bytes, INT64_MAX)),
                    POSIX_FADV_WILLNEED);
  }
  ::close(fd);
}
