/*
 * Keeps a file tree in memory: nodes_ maps canonical absolute paths to folders, files and links,
 * ordered so that everything below a folder can be walked as a range. Calls on a path first
 * resolve it with Canonical, then look the node up with Find, then check rights and act, returning
 * 0 or an errno value. A file's bytes and metadata sit in a shared Data, which open MemoryFile
 * handles hold too, so an open file outlives its entry. Handles come back to the file system for
 * the capacity check before they grow a file.
 */
#include "support/memory_host_fs.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Empty parts are dropped: "/a//b/" gives "a" and "b", and "/" gives an empty list. "." and ".."
// are kept for Canonical to deal with.
std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    if (j > i) out.push_back(path.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

// Expects a canonical path: "/a/b" gives "/a", and "/a" gives "/". The root is its own parent, so
// ".." cannot climb above it.
std::string Parent(const std::string& canonical) {
  size_t slash = canonical.rfind('/');
  return slash == 0 ? "/" : canonical.substr(0, slash);
}

std::string Join(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

// An open handle on a file's Data. Its share keeps the bytes alive after the entry is removed or
// replaced, much as an open descriptor does. A null data_ means closed, and reads and writes then
// return EBADF. The clock and the file system are held by reference and must outlive the handle.
class MemoryFile : public HostFile {
 public:
  MemoryFile(std::shared_ptr<MemoryHostFs::Data> data, OpenMode mode, Clock& clock,
             const MemoryHostFs& fs)
      : data_(std::move(data)), mode_(mode), clock_(clock), fs_(fs) {}

  int Read(char* buf, size_t n, size_t* got) override {
    *got = 0;
    if (!data_ || !Readable()) return EBADF;
    int err = ReadAt(pos_, buf, n, got);
    pos_ += *got;
    return err;
  }
  int Write(const char* buf, size_t n) override {
    if (!data_ || !Writable()) return EBADF;
    // The end is looked up at each write, so bytes added through another handle are not
    // overwritten.
    if (mode_ == OpenMode::kAppend) pos_ = data_->bytes.size();
    int err = WriteAt(pos_, buf, n);
    // A failed write stores nothing, so the position stays where it was.
    if (err == 0) pos_ += n;
    return err;
  }
  int ReadAt(uint64_t offset, char* buf, size_t n, size_t* got) override {
    *got = 0;
    if (!data_ || !Readable()) return EBADF;
    const std::string& b = data_->bytes;
    // Reading at or past the end succeeds with 0 bytes; the test also keeps the subtraction below
    // from wrapping.
    if (offset >= b.size()) return 0;
    *got = std::min<uint64_t>(n, b.size() - offset);
    std::memcpy(buf, b.data() + offset, *got);
    return 0;
  }
  int WriteAt(uint64_t offset, const char* buf, size_t n) override {
    if (!data_ || !Writable()) return EBADF;
    std::string& b = data_->bytes;
    if (b.size() < offset + n) {
      // Only the growth is charged, and before the resize, so ENOSPC leaves the file as it was.
      // Writing 4 bytes at offset 12 of a 10-byte file asks for 6 and leaves bytes 10 and 11 zero.
      if (int err = fs_.Reserve(offset + n - b.size()); err != 0) return err;
      b.resize(offset + n, '\0');
    }
    std::memcpy(b.data() + offset, buf, n);
    data_->mtime = clock_.NowEpoch();
    // The clock counts whole seconds and may stand still in a test; this counter still tells two
    // writes apart.
    ++data_->changes;
    return 0;
  }
  int Size(uint64_t* size) override {
    if (!data_) return EBADF;
    *size = data_->bytes.size();
    return 0;
  }
  int Sync() override { return data_ ? 0 : EBADF; }
  int Truncate(uint64_t size) override {
    if (!data_ || !Writable()) return EBADF;
    if (size > data_->bytes.size()) {
      if (int err = fs_.Reserve(size - data_->bytes.size()); err != 0) return err;
    }
    data_->bytes.resize(size, '\0');
    data_->mtime = clock_.NowEpoch();
    ++data_->changes;
    return 0;
  }
  int SetMode(uint32_t mode) override {
    if (!data_) return EBADF;
    // Keeps the permission, setuid, setgid and sticky bits and drops any file type bits.
    data_->mode = mode & 07777;
    ++data_->changes;
    return 0;
  }
  int Identify(HostStat* out) override {
    if (!data_) return EBADF;
    out->is_dir = false;
    out->size = data_->bytes.size();
    out->mtime = data_->mtime;
    // A count of changes, not a time: it only serves to see whether something changed between two
    // looks.
    out->changed_ns = static_cast<int64_t>(data_->changes);
    out->mode = data_->mode;
    out->device = 1;
    out->inode = data_->inode;
    out->uid = data_->uid;
    out->gid = data_->gid;
    return 0;
  }
  // Every open file and the entry naming it share the data: more sharers than this file
  // and one entry mean another open file.
  int CheckUnshared() override {
    if (!data_ || !Writable()) return EBADF;
    return data_.use_count() <= 2 ? 0 : EAGAIN;
  }
  // Granted while this file and its entry are the only sharers of the data; nobody else
  // can open or close it while the test's one thread is in the run.
  int TakeWriteLease() override {
    if (!data_) return EBADF;
    return data_.use_count() <= 2 ? 0 : EAGAIN;
  }
  // Readers are not told from writers here: granted as the write lease is.
  int TakeReadLease() override { return TakeWriteLease(); }
  // Reports a timeout at once without waiting, and leaves both counts untouched.
  int WaitForOpenOrClose(int, int*, int*) override { return ETIMEDOUT; }
  int Close() override {
    // Gives up this handle's share, which the lease and sharing checks of other handles count. If
    // the entry is already gone and no other handle is open, the Data is freed here.
    data_.reset();
    return 0;
  }

 private:
  // Handles opened to create, overwrite or append cannot read.
  bool Readable() const { return mode_ == OpenMode::kRead || mode_ == OpenMode::kReadWrite; }
  bool Writable() const { return mode_ != OpenMode::kRead; }

  std::shared_ptr<MemoryHostFs::Data> data_;
  OpenMode mode_;
  Clock& clock_;
  const MemoryHostFs& fs_;
  uint64_t pos_ = 0;
};

// The lock is an entry in the shared table, taken out again when this object is destroyed. Sharing
// the table keeps it valid even if the file system goes first.
class MemoryLock : public HostLock {
 public:
  MemoryLock(std::shared_ptr<std::map<std::string, int64_t>> locks, std::string path)
      : locks_(std::move(locks)), path_(std::move(path)) {}
  ~MemoryLock() override { locks_->erase(path_); }

 private:
  std::shared_ptr<std::map<std::string, int64_t>> locks_;
  std::string path_;
};

}  // namespace

MemoryHostFs::MemoryHostFs(Clock& clock) : clock_(clock) {
  // The root exists from the start, because path resolution begins there and does not create it.
  nodes_["/"] = Node{Kind::kDir, NewData(0755), {}};
}

MemoryHostFs::~MemoryHostFs() = default;

std::shared_ptr<MemoryHostFs::Data> MemoryHostFs::NewData(uint32_t mode) {
  std::shared_ptr<Data> data;
  if (reuse_inodes_) {
    // The inode number is given back only when the last share of the Data goes, so a file that is
    // removed but still open keeps its number to itself.
    data.reset(new Data, [freed = freed_inodes_](Data* gone) {
      freed->push_back(gone->inode);
      delete gone;
    });
  } else {
    data = std::make_shared<Data>();
  }
  data->mode = mode & 07777;
  data->mtime = clock_.NowEpoch();
  ++data->changes;
  if (reuse_inodes_ && !freed_inodes_->empty()) {
    // The number freed last is handed out first: a file created right after another was removed
    // gets the old one's inode, so an equal inode doesn't prove it is the same file.
    data->inode = freed_inodes_->back();
    freed_inodes_->pop_back();
  } else {
    data->inode = next_inode_++;
  }
  if (user_) {
    data->uid = user_->uid;
    data->gid = user_->gid;
  }
  return data;
}

// Without a user set, any owner may be given. A user can keep only their own uid and choose among
// their groups: for uid 1000 with extra group 50, 1000:50 is allowed and 1001:50 is EPERM.
int MemoryHostFs::MayGiveOwner(uint32_t uid, uint32_t gid) const {
  if (!user_) return 0;
  if (uid != user_->uid) return EPERM;
  if (gid == user_->gid) return 0;
  for (const uint32_t group : user_->groups) {
    if (group == gid) return 0;
  }
  return EPERM;
}

int MemoryHostFs::CheckOwnerKept(const std::string& folder, uint32_t uid, uint32_t gid) {
  // The folder is looked up only to report a path that doesn't resolve; the answer itself depends
  // on the user alone.
  HostStat st;
  if (int err = Stat(folder, &st); err != 0) return err;
  if (user_ && user_->uid == uid && user_->gid == gid) return 0;
  return MayGiveOwner(uid, gid);
}

// Takes a canonical path and resolves nothing. The pointer is no longer valid once its entry is
// erased.
MemoryHostFs::Node* MemoryHostFs::Find(const std::string& canonical) {
  auto it = nodes_.find(canonical);
  return it == nodes_.end() ? nullptr : &it->second;
}

// Walks the path name by name from the root, replacing links by their targets. A missing last name
// is no error: the result is then the path it would have, which the creating calls rely on. A
// missing name earlier is ENOENT. Follow matters only for a link at the last name: with "/a"
// linking to folder "/b", "/a/x" gives "/b/x" either way, while "/a" gives "/b" with kYes and "/a"
// with kNo.
int MemoryHostFs::Canonical(const std::string& path, Follow follow, std::string* out, int depth) {
  // Each nested link adds one level, so a link that points to itself ends here instead of
  // recursing forever.
  if (depth > 40) return ELOOP;
  std::vector<std::string> parts;
  for (std::string& c : Components(path)) {
    if (c == ".") continue;
    parts.push_back(std::move(c));
  }
  std::string cur = "/";
  for (size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    if (parts[i] == "..") {
      // Goes up from the resolved folder: after a link to a folder, ".." is the parent of the
      // target, not of the link.
      cur = Parent(cur);
      continue;
    }
    const std::string next = Join(cur, parts[i]);
    Node* n = Find(next);
    if (n == nullptr) {
      if (!last) return ENOENT;
      cur = next;
      break;
    }
    if (n->kind == Kind::kLink && (!last || follow == Follow::kYes)) {
      // A relative target starts from the folder that holds the link.
      const std::string target = n->target.starts_with('/') ? n->target : Join(cur, n->target);
      std::string resolved;
      int err = Canonical(target, Follow::kYes, &resolved, depth + 1);
      if (err != 0) return err;
      if (!last) {
        // The recursive call accepts a missing last name, but in the middle of a path the target
        // has to be an existing folder.
        Node* d = Find(resolved);
        if (d == nullptr) return ENOENT;
        if (d->kind != Kind::kDir) return ENOTDIR;
      }
      cur = resolved;
      continue;
    }
    if (!last && n->kind != Kind::kDir) return ENOTDIR;
    cur = next;
  }
  *out = cur;
  return 0;
}

bool MemoryHostFs::HasChildren(const std::string& dir) {
  const std::string prefix = dir == "/" ? "/" : dir + "/";
  // The first key after the prefix is a descendant if there is one. The trailing slash keeps "/ab"
  // from passing as a child of "/a".
  auto it = nodes_.upper_bound(prefix);
  return it != nodes_.end() && it->first.starts_with(prefix);
}

// Sets up state for a test, so rights and umask are not applied. Missing folders are created from
// the top down, existing ones are left alone, and a path that cannot be resolved ends the walk
// silently.
void MemoryHostFs::PutDir(const std::string& path) {
  std::string cur = "/";
  for (const std::string& c : Components(path)) {
    std::string next;
    if (Canonical(Join(cur, c), Follow::kYes, &next) != 0) return;
    if (Find(next) == nullptr) nodes_[next] = Node{Kind::kDir, NewData(0755), {}};
    cur = next;
  }
}

// Test setup too: neither rights nor capacity are checked, so the tree can end up holding more
// than its capacity. An existing file keeps its Data, so its inode stays and open handles see the
// new bytes.
void MemoryHostFs::PutFile(const std::string& path, std::string bytes, std::optional<int64_t> mtime,
                           uint32_t mode) {
  PutDir(Parent(path));
  std::string c;
  if (Canonical(path, Follow::kYes, &c) != 0) return;
  Node* n = Find(c);
  if (n == nullptr) n = &(nodes_[c] = Node{Kind::kFile, NewData(mode), {}});
  n->data->bytes = std::move(bytes);
  n->data->mode = mode & 07777;
  n->data->mtime = mtime ? *mtime : clock_.NowEpoch();
  ++n->data->changes;
}

void MemoryHostFs::PutLink(const std::string& path, const std::string& target) {
  PutDir(Parent(path));
  std::string c;
  if (Canonical(path, Follow::kNo, &c) != 0) return;
  // A link node has no Data, so code that may meet a link must check for that before using data.
  // The target is not checked and may be missing.
  nodes_[c] = Node{Kind::kLink, nullptr, target};
}

std::optional<std::string> MemoryHostFs::GetFile(const std::string& path) {
  std::string c;
  if (Canonical(path, Follow::kYes, &c) != 0) return std::nullopt;
  Node* n = Find(c);
  if (n == nullptr || n->kind != Kind::kFile) return std::nullopt;
  return n->data->bytes;
}

bool MemoryHostFs::Exists(const std::string& path) {
  std::string c;
  return Canonical(path, Follow::kNo, &c) == 0 && Find(c) != nullptr;
}

// Lists everything below the folder at every depth, as full canonical paths in key order; a path
// that cannot be resolved gives an empty list.
std::vector<std::string> MemoryHostFs::Entries(const std::string& dir) {
  std::vector<std::string> out;
  std::string c;
  if (Canonical(dir, Follow::kYes, &c) != 0) return out;
  const std::string prefix = c == "/" ? "/" : c + "/";
  for (auto it = nodes_.upper_bound(prefix); it != nodes_.end() && it->first.starts_with(prefix);
       ++it) {
    out.push_back(it->first);
  }
  return out;
}

int MemoryHostFs::Open(const std::string& path, OpenMode mode, uint32_t perm,
                       std::unique_ptr<HostFile>* out) {
  std::string c;
  if (int err = Canonical(path, Follow::kYes, &c); err != 0) return err;
  if (mode != OpenMode::kRead) {
    // As O_NOFOLLOW (and O_EXCL) have it: a link at the last name is never written through.
    std::string unfollowed;
    if (int err = Canonical(path, Follow::kNo, &unfollowed); err != 0) return err;
    Node* link = Find(unfollowed);
    // Tested before the link case, so kCreateNew reports EEXIST for a link too, even a dangling
    // one.
    if (mode == OpenMode::kCreateNew && link != nullptr) return EEXIST;
    if (link != nullptr && link->kind == Kind::kLink) return ELOOP;
  }
  Node* n = Find(c);
  if (n != nullptr && n->kind == Kind::kDir) return EISDIR;
  if (n == nullptr) {
    // These two modes need an existing file; the others create one, which takes a writable folder.
    if (mode == OpenMode::kRead || mode == OpenMode::kOverwrite) return ENOENT;
    if (int err = FolderWritable(c); err != 0) return err;
    // A perm of 0666 with a umask of 022 gives 0644. The new mode is not checked against this
    // open, so a file created read-only can still be written through the handle that made it.
    n = &(nodes_[c] = Node{Kind::kFile, NewData(perm & ~umask_), {}});
  } else {
    const Permission need = mode == OpenMode::kRead        ? Permission::kRead
                            : mode == OpenMode::kReadWrite ? Permission::kReadWrite
                                                           : Permission::kWrite;
    if (int err = Allowed(*n->data, need); err != 0) return err;
    if (mode == OpenMode::kCreate) {
      // Empties the shared Data in place: the inode stays, and other open handles see the file cut
      // to nothing.
      n->data->bytes.clear();
      n->data->mtime = clock_.NowEpoch();
      ++n->data->changes;
    }
  }
  *out = std::make_unique<MemoryFile>(n->data, mode, clock_, *this);
  return 0;
}

// A path resolved with kYes never ends on a link, so the node found here has Data.
int MemoryHostFs::Stat(const std::string& path, HostStat* out) {
  std::string c;
  if (int err = Canonical(path, Follow::kYes, &c); err != 0) return err;
  Node* n = Find(c);
  if (n == nullptr) return ENOENT;
  out->is_dir = n->kind == Kind::kDir;
  out->size = out->is_dir ? 4096 : n->data->bytes.size();
  out->mtime = n->data->mtime;
  out->changed_ns = static_cast<int64_t>(n->data->changes);
  out->mode = n->data->mode;
  out->device = 1;
  out->inode = n->data->inode;
  out->uid = n->data->uid;
  out->gid = n->data->gid;
  return 0;
}

int MemoryHostFs::SetOwner(const std::string& path, uint32_t uid, uint32_t gid) {
  std::string c;
  if (int err = Canonical(path, Follow::kNo, &c); err != 0) return err;
  Node* n = Find(c);
  if (n == nullptr) return ENOENT;
  if (n->data == nullptr) return 0;  // a link has no owner of its own here
  // Asking for the owner it already has succeeds, even where the user could not give that owner.
  if (n->data->uid == uid && n->data->gid == gid) return 0;
  if (int err = MayGiveOwner(uid, gid); err != 0) return err;
  n->data->uid = uid;
  n->data->gid = gid;
  return 0;
}

int MemoryHostFs::RealFolder(const std::string& dir, std::string* out) {
  std::string c;
  if (int err = Canonical(dir, Follow::kYes, &c); err != 0) return err;
  Node* n = Find(c);
  if (n == nullptr) return ENOENT;
  if (n->kind != Kind::kDir) return ENOTDIR;
  *out = std::move(c);
  return 0;
}

int MemoryHostFs::ListDir(const std::string& dir, std::vector<std::string>* names) {
  std::string c;
  if (int err = Canonical(dir, Follow::kYes, &c); err != 0) return err;
  Node* n = Find(c);
  if (n == nullptr) return ENOENT;
  if (n->kind != Kind::kDir) return ENOTDIR;
  names->clear();
  const std::string prefix = c == "/" ? "/" : c + "/";
  for (auto it = nodes_.upper_bound(prefix); it != nodes_.end() && it->first.starts_with(prefix);
       ++it) {
    std::string rest = it->first.substr(prefix.size());
    // The range holds the whole subtree; a slash in the rest marks a deeper entry. Below "/a",
    // "/a/b/c" leaves "b/c" and is skipped.
    if (rest.find('/') == std::string::npos) names->push_back(std::move(rest));
  }
  // Linux lists in no particular order; callers must not rely on one.
  std::reverse(names->begin(), names->end());
  return 0;
}

int MemoryHostFs::Rename(const std::string& from, const std::string& to) {
  std::string cf, ct;
  if (int err = Canonical(from, Follow::kNo, &cf); err != 0) return err;
  if (int err = Canonical(to, Follow::kNo, &ct); err != 0) return err;
  Node* f = Find(cf);
  if (f == nullptr) return ENOENT;
  // Has to come before the target is removed, or renaming a file to itself would erase it.
  if (cf == ct) return 0;
  if (int err = FolderWritable(cf); err != 0) return err;
  if (int err = FolderWritable(ct); err != 0) return err;
  const bool from_dir = f->kind == Kind::kDir;
  // A folder cannot move into itself. The added slash still lets "/a" become "/ab".
  if (from_dir && ct.starts_with(cf + "/")) return EINVAL;
  if (Node* t = Find(ct)) {
    const bool to_dir = t->kind == Kind::kDir;
    if (from_dir && !to_dir) return ENOTDIR;
    if (!from_dir && to_dir) return EISDIR;
    if (to_dir && HasChildren(ct)) return ENOTEMPTY;
    // A replaced target is gone from the tree, but handles open on it keep its Data.
    nodes_.erase(ct);
  }
  // The nodes are gathered first and inserted afterwards, so new keys cannot turn up in the range
  // being walked. They are moved, not copied, so inodes and open handles carry over. Renaming "/a"
  // to "/b" turns "/a/x" into "/b" plus "/x".
  std::vector<std::pair<std::string, Node>> moved;
  moved.emplace_back(ct, std::move(nodes_[cf]));
  nodes_.erase(cf);
  if (from_dir) {
    const std::string prefix = cf + "/";
    for (auto it = nodes_.lower_bound(prefix);
         it != nodes_.end() && it->first.starts_with(prefix);) {
      moved.emplace_back(ct + it->first.substr(cf.size()), std::move(it->second));
      it = nodes_.erase(it);
    }
  }
  for (auto& [path, node] : moved) nodes_[path] = std::move(node);
  return 0;
}

int MemoryHostFs::Exchange(const std::string& a, const std::string& b) {
  // With exchange_ off, this acts like a file system that doesn't support the swap.
  if (!exchange_) return EINVAL;
  std::string ca, cb;
  if (int err = Canonical(a, Follow::kNo, &ca); err != 0) return err;
  if (int err = Canonical(b, Follow::kNo, &cb); err != 0) return err;
  Node* na = Find(ca);
  Node* nb = Find(cb);
  if (na == nullptr || nb == nullptr) return ENOENT;
  if (na->kind == Kind::kDir || nb->kind == Kind::kDir) return EISDIR;  // not needed here
  if (int err = FolderWritable(ca); err != 0) return err;
  if (int err = FolderWritable(cb); err != 0) return err;
  // The keys stay and the nodes trade places, so bytes, inode, mode and owner all move together.
  std::swap(*na, *nb);
  return 0;
}

int MemoryHostFs::Remove(const std::string& path) {
  std::string c;
  // A link is not followed: the link itself is removed and its target stays.
  if (int err = Canonical(path, Follow::kNo, &c); err != 0) return err;
  Node* n = Find(c);
  if (n == nullptr) return ENOENT;
  if (n->kind == Kind::kDir) return EISDIR;
  if (int err = FolderWritable(c); err != 0) return err;
  nodes_.erase(c);
  return 0;
}

int MemoryHostFs::MakeDir(const std::string& path) {
  std::string c;
  if (int err = Canonical(path, Follow::kNo, &c); err != 0) return err;
  // The last name is not followed, so even a dangling link counts as existing.
  if (Find(c) != nullptr) return EEXIST;
  if (int err = FolderWritable(c); err != 0) return err;
  nodes_[c] = Node{Kind::kDir, NewData(0777 & ~umask_), {}};
  return 0;
}

int MemoryHostFs::SetModTime(const std::string& path, int64_t mtime) {
  std::string c;
  if (int err = Canonical(path, Follow::kNo, &c); err != 0) return err;
  Node* n = Find(c);
  if (n == nullptr) return ENOENT;
  if (n->kind == Kind::kLink) return 0;  // the link's own time, which nobody reads here
  n->data->mtime = mtime;
  ++n->data->changes;
  return 0;
}

int MemoryHostFs::SetMode(const std::string& path, uint32_t mode) {
  std::string c;
  if (int err = Canonical(path, Follow::kNo, &c); err != 0) return err;
  Node* n = Find(c);
  if (n == nullptr) return ENOENT;
  if (n->kind == Kind::kLink) return EOPNOTSUPP;
  n->data->mode = mode & 07777;
  return 0;
}

// There is nothing to write out; only a wrong path gives an error.
int MemoryHostFs::SyncDir(const std::string& dir) {
  std::string c;
  if (int err = Canonical(dir, Follow::kYes, &c); err != 0) return err;
  Node* n = Find(c);
  if (n == nullptr) return ENOENT;
  return n->kind == Kind::kDir ? 0 : ENOTDIR;
}

// Follows links at the last name only and keeps the folders before it as written. A path that is
// missing or cannot be resolved is returned unchanged with 0.
int MemoryHostFs::FollowLink(const std::string& path, std::string* out) {
  std::string p = path;
  for (int links = 0; links < 40; ++links) {
    std::string c;
    Node* n = Canonical(p, Follow::kNo, &c) == 0 ? Find(c) : nullptr;
    if (n == nullptr || n->kind != Kind::kLink) {
      *out = std::move(p);
      return 0;
    }
    if (n->target.starts_with('/')) {
      p = n->target;
    } else {
      const size_t slash = p.rfind('/');
      // A relative target replaces the last name as plain text: "/d/l" linking to "../x" becomes
      // "/d/../x", with the ".." left in.
      p.erase(slash == std::string::npos ? 0 : slash + 1);
      p += n->target;
    }
  }
  return ELOOP;
}

int MemoryHostFs::Lock(const std::string& path, std::unique_ptr<HostLock>* out, int64_t* holder) {
  *holder = 0;
  std::string c;
  if (int err = Canonical(path, Follow::kYes, &c); err != 0) return err;
  HostStat st;
  if (int err = Stat(c, &st); err != 0) return err;
  if (!st.is_dir) return ENOTDIR;
  // The table is keyed by canonical path, so two spellings of one folder compete for the same
  // lock. A second attempt fails even through the same object.
  if (auto it = locks_->find(c); it != locks_->end()) {
    *holder = it->second;
    return EWOULDBLOCK;
  }
  locks_->emplace(c, pid_);
  *out = std::make_unique<MemoryLock>(locks_, c);
  return 0;
}

int MemoryHostFs::LockHolder(const std::string& path, int64_t* holder) {
  *holder = -1;
  std::string c;
  // A folder that doesn't exist counts as not locked: the result is 0 and the holder stays -1.
  if (int err = Canonical(path, Follow::kYes, &c); err != 0) return err == ENOENT ? 0 : err;
  if (auto it = locks_->find(c); it != locks_->end()) *holder = it->second;
  return 0;
}

int MemoryHostFs::Allowed(const Data& data, Permission what) const {
  if (!permissions_enforced_) return 0;
  const bool read = what != Permission::kWrite;
  const bool write = what != Permission::kRead;
  // Only the owner's bits are looked at, whoever the user is: mode 0444 allows reading, while
  // writing or kReadWrite gives EACCES.
  if ((read && (data.mode & 0400) == 0) || (write && (data.mode & 0200) == 0)) return EACCES;
  return 0;
}

// Creating, renaming and removing need write permission on the folder that holds the entry, not on
// the entry itself.
int MemoryHostFs::FolderWritable(const std::string& c) {
  Node* folder = Find(Parent(c));
  return folder == nullptr ? ENOENT : Allowed(*folder->data, Permission::kWrite);
}

int MemoryHostFs::CheckAccess(const std::string& path, Permission what) {
  std::string c;
  if (int err = Canonical(path, Follow::kYes, &c); err != 0) return err;
  Node* n = Find(c);
  if (n == nullptr) return ENOENT;
  return Allowed(*n->data, what);
}

uint64_t MemoryHostFs::UsedBytes() const {
  uint64_t used = 0;
  for (const auto& [path, node] : nodes_) {
    if (node.kind == Kind::kFile) used += node.data->bytes.size();
  }
  return used;
}

// Only tests whether the growth fits; the caller must resize right after. Use above capacity is
// caught first, so the subtraction cannot wrap. With a capacity of 100 and 90 used, growing by 10
// passes and by 11 gives ENOSPC.
int MemoryHostFs::Reserve(uint64_t growth) const {
  if (!capacity_) return 0;
  const uint64_t used = UsedBytes();
  return used > *capacity_ || growth > *capacity_ - used ? ENOSPC : 0;
}

int MemoryHostFs::FreeSpace(const std::string& path, uint64_t* bytes) {
  HostStat st;
  if (int err = Stat(path, &st); err != 0) return err;
  if (!capacity_) {
    *bytes = uint64_t{1} << 40;
    return 0;
  }
  const uint64_t used = UsedBytes();
  *bytes = used < *capacity_ ? *capacity_ - used : 0;
  return 0;
}
