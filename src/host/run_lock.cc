/*
 * Maps the host's lock results to a lock, an empty lock, nothing or a throw; both functions name
 * the folder through RunLockPath, so they look at the same one.
 */
#include "host/run_lock.h"

#include <cerrno>

#include "host/unforeseen_error.h"

std::string RunLockPath(const std::string& run_dir) { return run_dir.empty() ? "." : run_dir; }

std::optional<std::unique_ptr<HostLock>> TakeRunLock(HostFs& host, const std::string& run_dir,
                                                     int64_t* holder) {
  *holder = 0;
  const std::string path = RunLockPath(run_dir);
  std::unique_ptr<HostLock> lock;
  const int err = host.Lock(path, &lock, holder);
  if (err == EWOULDBLOCK) return std::nullopt;
  // Engaged but null: callers must tell this from nullopt, which means another run holds the lock.
  if (err == ENOSYS) return std::unique_ptr<HostLock>();
  if (err != 0) ThrowHostError(err, "locking " + path);
  return lock;
}

std::optional<int64_t> RunLockHolder(HostFs& host, const std::string& run_dir) {
  int64_t holder = -1;
  if (host.LockHolder(RunLockPath(run_dir), &holder) != 0 || holder < 0) return std::nullopt;
  return holder;
}
