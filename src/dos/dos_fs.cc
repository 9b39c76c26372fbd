#include "dos/dos_fs.h"

#include <algorithm>
#include <cerrno>

#include "dos/unforeseen_error.h"

namespace {

constexpr uint32_t kNewFilePerm = 0666;  // less the process's umask
constexpr size_t kCopyBlock = 256 * 1024;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string Folded(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string JoinHost(const std::string& dir, std::string_view name) {
  std::string out = dir;
  if (out.empty() || out.back() != '/') out.push_back('/');
  out.append(name);
  return out;
}

// The host folder of a host path and the name in it.
std::pair<std::string, std::string> SplitHost(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// The DOS text as DOS reads it: up to its first NUL, without trailing blanks.
std::string_view DosText(std::string_view text) {
  const size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// RandomFile

RandomFile::RandomFile(std::unique_ptr<HostFile> file, std::string where)
    : file_(std::move(file)), where_(std::move(where)) {}

uint64_t RandomFile::Length() {
  if (file_ == nullptr) throw UnforeseenError{kErrBadFileMode, "length of closed " + where_};
  uint64_t size = 0;
  if (int err = file_->Size(&size); err != 0) ThrowHostError(err, "length of " + where_);
  return size;
}

size_t RandomFile::ReadAt(uint64_t offset, char* buf, size_t n) {
  if (file_ == nullptr) throw UnforeseenError{kErrBadFileMode, "reading closed " + where_};
  size_t got = 0;
  if (int err = file_->ReadAt(offset, buf, n, &got); err != 0) {
    ThrowHostError(err, "reading " + where_);
  }
  return got;
}

void RandomFile::WriteAt(uint64_t offset, std::string_view bytes) {
  if (file_ == nullptr) throw UnforeseenError{kErrBadFileMode, "writing closed " + where_};
  if (int err = file_->WriteAt(offset, bytes.data(), bytes.size()); err != 0) {
    ThrowHostError(err, "writing " + where_);
  }
}

void RandomFile::Close() {
  if (file_ == nullptr) return;
  const int err = file_->Close();
  file_.reset();
  if (err != 0) ThrowHostError(err, "closing " + where_);
}

// ---------------------------------------------------------------------------------------
// Path translation

DosFs::DosFs(HostFs& host, Clock& clock, DriveMap drives, std::string current_dir)
    : host_(host), clock_(clock), drives_(std::move(drives)), current_dir_(std::move(current_dir)) {
  if (current_dir_.empty()) current_dir_.push_back('.');
  while (current_dir_.size() > 1 && current_dir_.back() == '/') current_dir_.pop_back();
  // As DOS stops ".." at a drive's root: the drive that holds the current folder, else the
  // current folder itself, is as far as a relative path climbs.
  floor_ = current_dir_;
  size_t best = 0;
  for (const std::optional<std::string>& root : drives_.roots) {
    if (!root) continue;
    std::string r = root->starts_with('/') ? *root : JoinHost(current_dir_, *root);
    while (r.size() > 1 && r.back() == '/') r.pop_back();
    const bool holds = current_dir_ == r || r == "/" ||
                       (current_dir_.size() > r.size() && current_dir_.starts_with(r) &&
                        current_dir_[r.size()] == '/');
    if (holds && r.size() > best) {
      best = r.size();
      floor_ = r;
    }
  }
}

DosFs::Folder* DosFs::Listing(const std::string& host_dir) {
  auto it = listings_.find(host_dir);
  if (it != listings_.end()) return &it->second;
  std::vector<std::string> names;
  if (host_.ListDir(host_dir, &names) != 0) return nullptr;
  std::sort(names.begin(), names.end());
  Folder folder;
  for (const std::string& name : names) folder.folded.emplace(Folded(name), name);
  folder.names = std::move(names);
  return &listings_.emplace(host_dir, std::move(folder)).first->second;
}

std::optional<DosFs::Resolved> DosFs::Resolve(std::string_view dos_path) {
  std::string_view path = DosText(dos_path);
  if (path.empty()) return std::nullopt;
  std::string host;
  std::string floor;  // ".." does not climb above a drive's root
  const bool has_drive = path.size() >= 2 && path[1] == ':' && IsLetter(path[0]);
  if (has_drive || IsSeparator(path[0])) {
    const std::optional<std::string>& root = drives_.Root(has_drive ? path[0] : 'C');
    if (!root) return std::nullopt;
    host = root->starts_with('/') ? *root : JoinHost(current_dir_, *root);
    floor = host;
    if (has_drive) path.remove_prefix(2);
  } else {
    host = current_dir_;
    floor = floor_;
  }

  // The names on the way, the empty ones and "." left out.
  std::vector<std::string_view> names;
  while (!path.empty()) {
    size_t i = 0;
    while (i < path.size() && !IsSeparator(path[i])) ++i;
    std::string_view name = path.substr(0, i);
    path.remove_prefix(i < path.size() ? i + 1 : i);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    // DOS ignores dots at the end of a name ("DIR1." is DIR1); "." and ".." stay.
    if (name.find_first_not_of('.') != std::string_view::npos) {
      while (name.back() == '.') name.remove_suffix(1);
    }
    if (!name.empty() && name != ".") names.push_back(name);
  }

  Resolved out;
  out.found = true;  // a root or the current folder itself
  for (size_t k = 0; k < names.size(); ++k) {
    const bool last = k + 1 == names.size();
    if (names[k] == "..") {
      if (host != floor && host != "/") {
        auto [parent, leaf] = SplitHost(host);
        host = leaf == ".." || leaf == "." ? JoinHost(host, "..") : parent;
      }
      continue;
    }
    Folder* folder = Listing(host);
    if (folder == nullptr) return std::nullopt;
    const std::string name(names[k]);
    const std::string* match = nullptr;
    if (std::binary_search(folder->names.begin(), folder->names.end(), name)) {
      match = &name;
    } else if (auto it = folder->folded.find(Folded(name)); it != folder->folded.end()) {
      match = &it->second;
    }
    if (match == nullptr) {
      if (!last) return std::nullopt;
      out.found = false;
      host = JoinHost(host, name);
    } else {
      host = JoinHost(host, *match);
    }
  }
  if (names.empty() && Listing(host) == nullptr) return std::nullopt;
  out.host = std::move(host);
  return out;
}

DosFs::~DosFs() { RemoveSpares(); }

std::optional<std::string> DosFs::HostPath(std::string_view dos_path) {
  std::optional<Resolved> r = Resolve(dos_path);
  if (!r) return std::nullopt;
  return std::move(r->host);
}

void DosFs::NoteCreated(const std::string& host_path) {
  auto [dir, name] = SplitHost(host_path);
  auto it = listings_.find(dir);
  if (it == listings_.end()) return;
  Folder& folder = it->second;
  auto pos = std::lower_bound(folder.names.begin(), folder.names.end(), name);
  if (pos != folder.names.end() && *pos == name) return;
  folder.names.insert(pos, name);
  auto [entry, inserted] = folder.folded.emplace(Folded(name), name);
  if (!inserted && name < entry->second) entry->second = name;
}

void DosFs::NoteRemoved(const std::string& host_path) {
  auto [dir, name] = SplitHost(host_path);
  listings_.erase(host_path);  // a folder's own listing, if it was one
  auto it = listings_.find(dir);
  if (it == listings_.end()) return;
  Folder& folder = it->second;
  auto pos = std::lower_bound(folder.names.begin(), folder.names.end(), name);
  if (pos == folder.names.end() || *pos != name) return;
  folder.names.erase(pos);
  const std::string key = Folded(name);
  auto entry = folder.folded.find(key);
  if (entry == folder.folded.end() || entry->second != name) return;
  folder.folded.erase(entry);
  for (const std::string& other : folder.names) {
    if (Folded(other) == key) {
      folder.folded.emplace(key, other);
      break;
    }
  }
}

void DosFs::TakeFolderOwner(const std::string& host_path) {
  HostStat folder, made;
  if (host_.Stat(SplitHost(host_path).first, &folder) != 0 || host_.Stat(host_path, &made) != 0) {
    return;
  }
  if (made.uid == folder.uid && made.gid == folder.gid) return;
  host_.SetOwner(host_path, folder.uid, folder.gid);  // refused to anybody but root: left so
}

void DosFs::NoteFolderToSync(const std::string& host_dir) {
  if (std::find(folders_to_sync_.begin(), folders_to_sync_.end(), host_dir) ==
      folders_to_sync_.end()) {
    folders_to_sync_.push_back(host_dir);
  }
}

void DosFs::SyncFolders() {
  while (!folders_to_sync_.empty()) {
    const std::string dir = folders_to_sync_.front();
    if (int err = host_.SyncDir(dir); err != 0) ThrowHostError(err, "syncing the folder " + dir);
    folders_to_sync_.erase(folders_to_sync_.begin());
  }
}

std::string DosFs::CreatablePath(std::string_view name, const char* what) {
  std::optional<Resolved> r = Resolve(name);
  if (!r) {
    throw UnforeseenError{kErrPathNotFound, std::string(what) + " " + std::string(name)};
  }
  return std::move(r->host);
}

int DosFs::OpenHost(const std::string& host_path, OpenMode mode, std::unique_ptr<HostFile>* out) {
  const int err = host_.Open(host_path, mode, kNewFilePerm, out);
  if (err == 0 && mode != OpenMode::kRead) NoteCreated(host_path);
  return err;
}

// ---------------------------------------------------------------------------------------
// File services

std::optional<HostStat> DosFs::Probe(std::string_view name) {
  std::optional<Resolved> r = Resolve(name);
  std::unique_ptr<HostFile> file;
  HostStat st;
  if (!r || OpenHost(r->host, OpenMode::kRead, &file) != 0 || file->OpenedAs(&st) != 0) {
    return std::nullopt;
  }
  return st;
}

FilePresence DosFs::FilePresent(std::string_view name) {
  const std::optional<HostStat> st = Probe(name);
  if (!st) return FilePresence::kMissing;
  return st->size > 0 ? FilePresence::kData : FilePresence::kEmpty;
}

bool DosFs::FileExists(std::string_view name) { return Probe(name).has_value(); }

std::vector<std::string> DosFs::FolderNames(std::string_view path) {
  std::optional<Resolved> r = Resolve(path);
  if (!r) return {};
  const Folder* folder = Listing(r->host);
  if (folder == nullptr) return {};
  return folder->names;
}

bool DosFs::DirFileReadOnly(std::string_view name) {
  const std::optional<HostStat> st = Snapshot(name);
  return st && !st->is_dir && NobodyMayWrite(*st);
}

bool DosFs::DirFileHeldOpen(std::string_view name) {
  std::optional<Resolved> r = Resolve(name);
  std::unique_ptr<HostFile> file;
  if (!r || host_.Open(r->host, OpenMode::kRead, 0, &file) != 0) return false;
  const int err = file->TakeWriteLease();
  if (err == 0) file->ReleaseLease();
  return err == EAGAIN;
}

void DosFs::ProtectDirFile(std::string_view dos_path) {
  std::optional<Resolved> r = Resolve(dos_path);
  if (!r) return;
  std::string target;
  if (host_.FollowLink(r->host, &target) != 0) target = r->host;
  protected_paths_.insert(r->host);
  protected_paths_.insert(target);
  HostStat st;
  if (host_.Stat(target, &st) == 0 && !st.is_dir) protected_ids_.emplace(st.device, st.inode);
}

bool DosFs::IsProtectedDirFile(std::string_view dos_path) {
  if (protected_paths_.empty()) return false;
  std::optional<Resolved> r = Resolve(dos_path);
  if (!r) return false;
  if (protected_paths_.count(r->host) != 0) return true;
  std::string target;
  if (host_.FollowLink(r->host, &target) == 0 && protected_paths_.count(target) != 0) return true;
  HostStat st;
  return host_.Stat(r->host, &st) == 0 && !st.is_dir &&
         protected_ids_.count({st.device, st.inode}) != 0;
}

void DosFs::DeleteFile(std::string_view name) {
  std::optional<Resolved> r = Resolve(name);
  if (!r) return;
  if (IsProtectedDirFile(name)) {
    throw UnforeseenError{kErrPathAccess, "deleting the DIR file " + r->host};
  }
  if (host_.Remove(r->host) == 0) NoteRemoved(r->host);
}

int DosFs::CopyFile(std::string_view source, std::string_view destination) {
  std::optional<Resolved> src = Resolve(source);
  if (!src) return 3;
  std::unique_ptr<HostFile> in;
  if (int err = OpenHost(src->host, OpenMode::kRead, &in); err != 0) {
    switch (err) {
      case ENOENT:
        return 2;
      case ENOTDIR:
      case ELOOP:
      case ENAMETOOLONG:
        return 3;
      case EMFILE:
      case ENFILE:
        return 4;
      default:
        return 5;
    }
  }
  HostStat src_stat;
  if (host_.Stat(src->host, &src_stat) != 0) return -1;
  std::optional<Resolved> dst = Resolve(destination);
  if (!dst) return -1;
  // A copy onto itself would lose the source, and one onto a DIR file of the run would
  // replace that file's lines: neither is ever a request to carry out.
  HostStat dst_stat;
  if (dst->host == src->host ||
      (host_.Stat(dst->host, &dst_stat) == 0 && dst_stat.device == src_stat.device &&
       dst_stat.inode == src_stat.inode)) {
    throw UnforeseenError{kErrPathAccess, "copying " + src->host + " onto itself"};
  }
  if (IsProtectedDirFile(destination)) {
    throw UnforeseenError{kErrPathAccess, "copying onto the DIR file " + dst->host};
  }
  // The copy goes to a temporary file beside the destination and is renamed into place
  // only when it is complete, so that a destination (a DIR file's backup) never holds part
  // of its source: not after a full disk, and not after a killed run.
  const std::string temp = dst->host + kTempSuffix;
  std::unique_ptr<HostFile> out;
  if (host_.Open(temp, OpenMode::kCreate, kNewFilePerm, &out) != 0) return -1;
  auto fail = [&] {
    out->Close();
    host_.Remove(temp);
    return -1;
  };
  // The kernel copies where the host can; otherwise blocks go through the buffer.
  bool kernel_copy = true;
  std::string buf;
  for (;;) {
    size_t got = 0;
    if (kernel_copy) {
      const int err = out->CopyFrom(*in, size_t{1} << 30, &got);
      if (err == ENOSYS) {
        kernel_copy = false;
        buf.resize(kCopyBlock);
        continue;
      }
      if (err != 0) return fail();
      if (got == 0) break;
      continue;
    }
    if (in->Read(buf.data(), buf.size(), &got) != 0) return fail();
    if (got == 0) break;
    if (out->Write(buf.data(), got) != 0) return fail();
  }
  in->Close();
  if (out->Close() != 0) return fail();
  TakeFolderOwner(temp);
  if (host_.SetModTime(temp, src_stat.mtime) != 0 || host_.Rename(temp, dst->host) != 0) {
    host_.Remove(temp);
    return -1;
  }
  NoteCreated(dst->host);
  return 0;
}

int DosFs::MakeDir(std::string_view path) {
  std::optional<Resolved> r = Resolve(path);
  if (!r || r->found) return 1;
  if (host_.MakeDir(r->host) != 0) return 1;
  TakeFolderOwner(r->host);
  NoteCreated(r->host);
  return 0;
}

bool DosFs::DirExists(std::string_view path) {
  std::optional<Resolved> r = Resolve(path);
  HostStat st;
  return r && host_.Stat(r->host, &st) == 0 && st.is_dir;
}

FileDate DosFs::GetFileDate(std::string_view name) { return Stamp(name).date; }

FileTimeOfDay DosFs::GetFileTime(std::string_view name) { return Stamp(name).time; }

DosFs::FileStamp DosFs::Stamp(std::string_view name) {
  FileStamp stamp;
  const std::optional<HostStat> st = Probe(name);
  if (!st) return stamp;
  stamp.presence = st->size > 0 ? FilePresence::kData : FilePresence::kEmpty;
  const LocalTime t = clock_.ToLocal(st->mtime);
  stamp.date.month = t.month;
  stamp.date.day = t.day;
  stamp.date.year = t.year;
  stamp.time.hour = t.hour;
  stamp.time.minute = t.minute;
  stamp.time.second = t.second & ~1;  // DOS keeps seconds in steps of two
  return stamp;
}

WriteForesight DosFs::ForeseeWrite(std::string_view name, WriteWay way) {
  WriteForesight out;
  const std::string_view path = DosText(name);
  if (path.empty()) {
    out.error = kErrPathNotFound;
    out.reason = "the name is blank";
    return out;
  }
  const bool has_drive = path.size() >= 2 && path[1] == ':' && IsLetter(path[0]);
  if (has_drive || IsSeparator(path[0])) {
    const char letter = has_drive ? path[0] : 'C';
    if (!drives_.Root(letter)) {
      out.error = kErrPathNotFound;
      out.reason = std::string("drive ") + static_cast<char>(letter & ~0x20) + ": is not mapped";
      return out;
    }
  }
  std::optional<Resolved> r = Resolve(path);
  if (!r) {
    out.error = kErrPathNotFound;
    const size_t slash = path.find_last_of("\\/");
    out.reason = slash == std::string_view::npos || slash == 0
                     ? std::string("a folder on the way does not exist")
                     : "the folder " + std::string(path.substr(0, slash)) + " does not exist";
    return out;
  }
  out.host = r->host;
  out.exists = r->found;
  const auto refused = [&out](int err, std::string reason) {
    out.error = ErrorNumberFromErrno(err);
    out.reason = std::move(reason);
    return out;
  };
  HostStat st;
  const bool there = r->found && host_.Stat(r->host, &st) == 0;
  if (way == WriteWay::kFolder) {
    if (there && st.is_dir) return out;
    if (there) return refused(ENOTDIR, "a file stands where the folder goes");
    if (int err = host_.CheckAccess(SplitHost(r->host).first, Permission::kWrite); err != 0) {
      return refused(err, "the folder cannot be made: no permission in its parent folder");
    }
    return out;
  }
  if (there && st.is_dir) return refused(EISDIR, "a folder stands where the file goes");
  if (there && st.is_other) return refused(ENXIO, "a device or pipe stands where the file goes");
  if (way == WriteWay::kBeside || !there) {
    std::string target = r->host;
    if (there && host_.FollowLink(r->host, &target) != 0) target = r->host;
    if (int err = host_.CheckAccess(SplitHost(target).first, Permission::kWrite); err != 0) {
      return refused(err, "no permission to make files in its folder");
    }
    return out;
  }
  const Permission need = way == WriteWay::kReadWrite ? Permission::kReadWrite : Permission::kWrite;
  if (int err = host_.CheckAccess(r->host, need); err != 0) {
    return refused(err, need == Permission::kWrite ? "no permission to write it"
                                                   : "no permission to read and write it");
  }
  return out;
}

// ---------------------------------------------------------------------------------------
// Opens

std::unique_ptr<LineReader> DosFs::OpenLines(std::string_view name) {
  const std::string host = CreatablePath(name, "opening");
  std::unique_ptr<HostFile> file;
  if (int err = OpenHost(host, OpenMode::kRead, &file); err != 0) {
    ThrowHostError(err, "opening " + host);
  }
  return std::make_unique<LineReader>(std::move(file), host);
}

std::unique_ptr<LineReader> DosFs::OpenLinesIfPresent(std::string_view name, uint64_t* size) {
  std::optional<Resolved> r = Resolve(name);
  std::unique_ptr<HostFile> file;
  HostStat st;
  if (!r || OpenHost(r->host, OpenMode::kRead, &file) != 0 || file->OpenedAs(&st) != 0) {
    return nullptr;
  }
  *size = st.size;
  return std::make_unique<LineReader>(std::move(file), r->host);
}

std::unique_ptr<FileWriter> DosFs::Create(std::string_view name) {
  const std::string host = CreatablePath(name, "creating");
  std::unique_ptr<HostFile> file;
  if (int err = OpenHost(host, OpenMode::kCreate, &file); err != 0) {
    ThrowHostError(err, "creating " + host);
  }
  return std::make_unique<FileWriter>(std::move(file), host);
}

std::unique_ptr<FileWriter> DosFs::Append(std::string_view name) {
  const std::string host = CreatablePath(name, "appending to");
  std::unique_ptr<HostFile> file;
  if (int err = OpenHost(host, OpenMode::kAppend, &file); err != 0) {
    ThrowHostError(err, "appending to " + host);
  }
  return std::make_unique<FileWriter>(std::move(file), host);
}

std::unique_ptr<PublishedFile> DosFs::Publish(std::string_view name) {
  std::string host = CreatablePath(name, "creating");
  // A published file that is a symbolic link has its target replaced; the link stays.
  if (int err = host_.FollowLink(host, &host); err != 0) ThrowHostError(err, "creating " + host);
  const std::string folder = SplitHost(host).first;
  const std::string temp = host + kTempSuffix;
  std::unique_ptr<HostFile> file;
  // The spare takes only the place of an existing file, whose bits the new version gets.
  HostStat existing;
  if (auto spare = spares_.find(folder);
      spare != spares_.end() && host_.Stat(host, &existing) == 0 && !existing.is_dir) {
    const std::string spare_path = std::move(spare->second);
    spares_.erase(spare);
    int err = host_.Open(spare_path, OpenMode::kOverwrite, 0, &file);
    HostStat old_bytes;
    if (err == 0) err = file->OpenedAs(&old_bytes);
    if (err == 0) err = file->CheckUnshared();
    if (err == EINVAL || err == ENOSYS || err == EOPNOTSUPP) plain_rename_.insert(folder);
    // Under this file's temporary name, like a new temporary file, so that a killed run
    // leaves what the next one writing this file writes over.
    if (err == 0 && spare_path != temp) err = host_.Rename(spare_path, temp);
    if (err == 0) {
      return std::make_unique<PublishedFile>(*this, host, temp, old_bytes.size,
                                             std::make_unique<FileWriter>(std::move(file), temp));
    }
    file.reset();
    // Whoever holds the old version keeps it; the blocks are freed when they let go.
    host_.Remove(spare_path);
  }
  if (int err = host_.Open(temp, OpenMode::kCreate, kNewFilePerm, &file); err != 0) {
    ThrowHostError(err, "creating " + temp);
  }
  TakeFolderOwner(temp);
  return std::make_unique<PublishedFile>(*this, host, temp, std::nullopt,
                                         std::make_unique<FileWriter>(std::move(file), temp));
}

int DosFs::PutInPlace(const std::string& temp, const std::string& target, const HostStat* replaced,
                      const HostStat* published) {
  const std::string folder = SplitHost(target).first;
  // Without the identity of the new version, a later spare might be that very file.
  const bool swap = replaced != nullptr && published != nullptr && plain_rename_.count(folder) == 0;
  int err = swap ? host_.Exchange(temp, target) : ENOSYS;
  const bool cannot_swap = err == EINVAL || err == ENOSYS || err == EOPNOTSUPP;
  if (swap && cannot_swap) plain_rename_.insert(folder);
  if (err != 0 && !cannot_swap && err != ENOENT) {  // ENOENT: the old version is gone
    host_.Remove(temp);
    return err;
  }
  if (err == 0) {
    if (published_.count({replaced->device, replaced->inode}) != 0 || spares_.count(folder) != 0) {
      host_.Remove(temp);
    } else {
      spares_.emplace(folder, temp);
    }
  } else {
    err = host_.Rename(temp, target);
    if (err != 0) {
      host_.Remove(temp);
      return err;
    }
  }
  if (published != nullptr) published_.emplace(published->device, published->inode);
  NoteCreated(target);
  return 0;
}

void DosFs::RemoveSpares() {
  for (const auto& [folder, spare] : spares_) host_.Remove(spare);
  spares_.clear();
}

std::unique_ptr<RandomFile> DosFs::OpenRandom(std::string_view name, Access access) {
  const std::string host = CreatablePath(name, "opening");
  const OpenMode mode = access == Access::kRead ? OpenMode::kRead : OpenMode::kReadWrite;
  std::unique_ptr<HostFile> file;
  if (int err = OpenHost(host, mode, &file); err != 0) ThrowHostError(err, "opening " + host);
  return std::make_unique<RandomFile>(std::move(file), host);
}

uint64_t DosFs::FileLength(std::string_view name) {
  const std::string host = CreatablePath(name, "opening");
  std::unique_ptr<HostFile> file;
  if (int err = OpenHost(host, OpenMode::kRead, &file); err != 0) {
    ThrowHostError(err, "opening " + host);
  }
  uint64_t size = 0;
  if (int err = file->Size(&size); err != 0) ThrowHostError(err, "length of " + host);
  return size;
}

std::optional<HostStat> DosFs::Snapshot(std::string_view name) {
  std::optional<Resolved> r = Resolve(name);
  HostStat st;
  if (!r || host_.Stat(r->host, &st) != 0) return std::nullopt;
  return st;
}

std::unique_ptr<DirRewrite> DosFs::BeginDirRewrite(std::string_view name,
                                                   const HostStat& expected) {
  const std::string host = CreatablePath(name, "rewriting");
  std::string target;
  if (int err = host_.FollowLink(host, &target); err != 0) {
    ThrowHostError(err, "rewriting " + host);
  }
  const std::string temp = target + kTempSuffix;
  std::unique_ptr<HostFile> file;
  // Only the run reads the temporary; it gets the DIR file's bits just before the rename.
  if (int err = host_.Open(temp, OpenMode::kCreate, 0600, &file); err != 0) {
    ThrowHostError(err, "creating " + temp);
  }
  return std::make_unique<DirRewrite>(*this, target, temp, expected,
                                      std::make_unique<FileWriter>(std::move(file), temp));
}

void DosFs::JoinFiles(const std::vector<std::string>& pieces, std::string_view destination) {
  std::unique_ptr<PublishedFile> out = Publish(destination);
  try {
    for (const std::string& piece : pieces) AppendPiece(piece, *out);
    out->Close();
  } catch (const UnforeseenError&) {
    out->Discard();
    throw;
  }
}

void DosFs::AppendPiece(std::string_view piece, PublishedFile& out) {
  std::optional<Resolved> r = Resolve(piece);
  std::unique_ptr<HostFile> in;
  // A piece that is not there contributes nothing; one that is there but cannot be read
  // fails the join, rather than leaving a listing without it.
  if (!r) return;
  if (int err = OpenHost(r->host, OpenMode::kRead, &in); err != 0) {
    if (err == ENOENT || err == ENOTDIR) return;
    ThrowHostError(err, "opening " + r->host);
  }
  out.AppendFile(*in, r->host);
}
