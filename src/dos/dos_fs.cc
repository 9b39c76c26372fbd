#include "dos/dos_fs.h"

#include <algorithm>
#include <cerrno>

#include "host/replacing_file.h"
#include "host/unforeseen_error.h"

namespace {

constexpr uint32_t kNewFilePerm = 0666;  // less the process's umask

}  // namespace

DosFs::~DosFs() { RemoveSpares(); }

void DosFs::TakeFolderOwner(const std::string& host_path) {
  HostStat made;
  if (host_.Stat(host_path, &made) == 0) TakeFolderOwner(host_path, made);
}

void DosFs::TakeFolderOwner(const std::string& host_path, const HostStat& made) {
  // A board's folders change hands by the sysop's doing, not in the minutes of a run; a
  // change made during one reaches the files the next run makes.
  const std::string folder = SplitHostPath(host_path).first;
  auto owner = folder_owners_.find(folder);
  if (owner == folder_owners_.end()) {
    HostStat st;
    if (host_.Stat(folder, &st) != 0) return;
    owner = folder_owners_.emplace(folder, std::make_pair(st.uid, st.gid)).first;
  }
  const auto [uid, gid] = owner->second;
  const uint32_t group_read = made.is_dir ? 0050 : 0040;
  if ((made.mode & group_read) != group_read) {
    host_.SetMode(host_path, (made.mode & 07777) | group_read);
  }
  if (made.uid == uid && made.gid == gid) return;
  host_.SetOwner(host_path, uid, gid);  // refused to anybody but root: left so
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
  // Whether the open makes the file, as the folder's listing tells (no call of its own).
  bool making = false;
  if (mode != OpenMode::kRead) {
    const auto [dir, name] = SplitHostPath(host_path);
    const Folder* folder = Listing(dir);
    making =
        folder != nullptr && !std::binary_search(folder->names.begin(), folder->names.end(), name);
  }
  const int err = host_.Open(host_path, mode, kNewFilePerm, out);
  if (err == 0 && mode != OpenMode::kRead) {
    NoteCreated(host_path);
    // A run log, statistics file or work file the run made is its folder's owner's, as
    // every other file the run makes: one run as root locks nobody out of the next.
    if (HostStat made; making && (*out)->OpenedAs(&made) == 0) TakeFolderOwner(host_path, made);
  }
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

std::vector<std::string> DosFs::NamesStartingWith(const std::string& host_dir,
                                                  std::string_view prefix) {
  std::vector<std::string> found;
  const Folder* folder = Listing(host_dir);
  if (folder == nullptr) return found;
  for (auto it = std::lower_bound(folder->names.begin(), folder->names.end(), prefix);
       it != folder->names.end() && it->starts_with(prefix); ++it) {
    found.push_back(*it);
  }
  return found;
}

std::chrono::steady_clock::time_point DosFs::WriterWaitDeadline() {
  if (!writer_wait_deadline_)
    writer_wait_deadline_ = std::chrono::steady_clock::now() + held_open_wait_;
  return *writer_wait_deadline_;
}

bool DosFs::DirFileReadOnly(std::string_view name) {
  const std::optional<HostStat> st = Snapshot(name);
  return st && !st->is_dir && NobodyMayWrite(*st);
}

bool DosFs::DirFileHeldOpen(std::string_view name) {
  std::optional<Resolved> r = Resolve(name);
  std::unique_ptr<HostFile> file;
  if (!r || host_.Open(r->host, OpenMode::kRead, 0, &file) != 0) return false;
  const int err = file->TakeReadLease();
  if (err == 0) file->ReleaseLease();
  return err == EAGAIN;
}

void DosFs::ProtectDirFile(std::string_view dos_path) {
  std::optional<Resolved> r = Resolve(dos_path);
  if (!r) return;
  std::string target;
  const std::optional<HostStat> st = LookThrough(r->host, &target);
  protected_paths_.insert(r->host);
  protected_paths_.insert(target);
  if (st && !st->is_dir) NoteProtectedId(*st, target);
}

void DosFs::NoteProtectedId(const HostStat& st, const std::string& path) {
  std::vector<std::string>& paths = protected_ids_[{st.device, st.inode}];
  if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
}

bool DosFs::IsProtectedDirFile(std::string_view dos_path) {
  if (protected_paths_.empty()) return false;
  std::optional<Resolved> r = Resolve(dos_path);
  return r && IsProtectedHostPath(r->host);
}

std::optional<HostStat> DosFs::LookThrough(const std::string& host_path, std::string* target,
                                           bool* no_entry) {
  std::optional<HostStat> st;
  if (host_.FollowLinkAndStat(host_path, target, &st) == 0) {
    // A name that leads nowhere else and has no status names nothing.
    if (no_entry != nullptr) *no_entry = !st && *target == host_path;
    return st;
  }
  if (no_entry != nullptr) *no_entry = false;  // a link that cannot be followed is there
  *target = host_path;
  HostStat found;
  if (host_.Stat(host_path, &found) != 0) return std::nullopt;
  return found;
}

bool DosFs::IsProtectedHostPath(const std::string& host_path) {
  if (protected_paths_.empty()) return false;
  std::string target;
  const std::optional<HostStat> st = LookThrough(host_path, &target);
  return IsProtected(host_path, target, st);
}

bool DosFs::IsProtected(const std::string& host_path, const std::string& target,
                        const std::optional<HostStat>& st) {
  if (protected_paths_.empty()) return false;
  if (protected_paths_.count(host_path) != 0 || protected_paths_.count(target) != 0) return true;
  if (!st || st->is_dir) return false;
  const auto known = protected_ids_.find({st->device, st->inode});
  if (known == protected_ids_.end()) return false;
  // The file is a DIR file of the run only while a DIR file's path still names it (a hard
  // link, say). A path that names another file now names the DIR file replaced since, by
  // its new identity, which the guard takes on instead; the old number is free.
  const std::vector<std::string> paths = known->second;
  bool still = false;
  for (const std::string& path : paths) {
    HostStat now;
    if (host_.Stat(path, &now) != 0 || now.is_dir) continue;
    if (now.device == st->device && now.inode == st->inode) {
      still = true;
    } else {
      NoteProtectedId(now, path);
    }
  }
  if (!still) protected_ids_.erase({st->device, st->inode});
  return still;
}

std::optional<HostStat> DosFs::RefusePublishingOverDirFile(const std::string& host_path) {
  std::string target;
  std::optional<HostStat> st = LookThrough(host_path, &target);
  if (IsProtected(host_path, target, st)) {
    throw UnforeseenError{kErrPathAccess, "publishing over the DIR file " + host_path};
  }
  return target == host_path || InBoard(target) ? st : std::nullopt;
}

std::optional<HostStat> DosFs::ReplacedAt(const std::string& host_path) {
  std::string target;
  std::optional<HostStat> st = LookThrough(host_path, &target);
  // A link out of the board is replaced itself: nothing of what it leads to is kept.
  return target == host_path || InBoard(target) ? st : std::nullopt;
}

void DosFs::DeleteFile(std::string_view name) {
  std::optional<Resolved> r = Resolve(name);
  if (!r || !InBoard(r->host)) return;
  // The look for the DIR files also tells when there is nothing to delete.
  bool no_entry = false;
  if (!protected_paths_.empty()) {
    std::string target;
    const std::optional<HostStat> st = LookThrough(r->host, &target, &no_entry);
    if (IsProtected(r->host, target, st)) {
      throw UnforeseenError{kErrPathAccess, "deleting the DIR file " + r->host};
    }
  }
  if (!no_entry && host_.Remove(r->host) == 0) NoteRemoved(r->host);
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
  if (in->OpenedAs(&src_stat) != 0) return -1;
  std::unique_ptr<FileCopy> copy = BeginCopy(source, src_stat, destination);
  if (copy == nullptr) return -1;
  copy->CopyRest(*in);
  in->Close();
  return FinishCopy(*copy);
}

std::unique_ptr<FileCopy> DosFs::BeginCopy(std::string_view source, const HostStat& opened,
                                           std::string_view destination) {
  std::optional<Resolved> src = Resolve(source);
  std::optional<Resolved> dst = Resolve(destination);
  if (!src || !dst) return nullptr;
  std::optional<HostStat> there;
  if (HostStat st; dst->host != src->host && host_.Stat(dst->host, &st) == 0) there = st;
  RefuseCopyOntoItself(src->host, dst->host, opened, there);
  // One onto a DIR file of the run would replace that file's lines.
  if (IsProtectedDirFile(destination)) {
    throw UnforeseenError{kErrPathAccess, "copying onto the DIR file " + dst->host};
  }
  return MakeCopy(dst->host, opened);
}

std::unique_ptr<FileCopy> DosFs::BeginCopyAfresh(std::string_view source, const HostStat& opened,
                                                 std::string_view destination,
                                                 bool* onto_dir_file) {
  *onto_dir_file = false;
  std::optional<Resolved> dst = Resolve(destination);
  if (!dst) return nullptr;
  std::string target;
  bool no_entry = false;
  const std::optional<HostStat> found = LookThrough(dst->host, &target, &no_entry);
  if (IsProtected(dst->host, target, found)) {
    *onto_dir_file = true;
    return nullptr;
  }
  if (!InBoard(dst->host)) return nullptr;
  const int removed = no_entry ? ENOENT : host_.Remove(dst->host);
  if (removed == 0) NoteRemoved(dst->host);
  std::optional<Resolved> src = Resolve(source);
  if (!src) return nullptr;
  // Once removed (or found gone) the destination holds nothing, and it is no DIR file of the
  // run by its name either; a removal refused left the file the look found.
  RefuseCopyOntoItself(src->host, dst->host, opened,
                       removed == 0 || removed == ENOENT ? std::nullopt : found);
  return MakeCopy(dst->host, opened);
}

void DosFs::RefuseCopyOntoItself(const std::string& source, const std::string& destination,
                                 const HostStat& opened, const std::optional<HostStat>& there) {
  // A copy onto itself would lose the source: never a request to carry out.
  if (destination == source ||
      (there && there->device == opened.device && there->inode == opened.inode)) {
    throw UnforeseenError{kErrPathAccess, "copying " + source + " onto itself"};
  }
}

std::unique_ptr<FileCopy> DosFs::MakeCopy(const std::string& destination, const HostStat& opened) {
  // The copy takes the place of the destination's name, a link there included.
  if (!InBoard(destination)) return nullptr;
  std::unique_ptr<ReplacingFile> beside;
  if (ReplacingFile::Create(host_, destination, kTempSuffix, kNewFilePerm, &beside) != 0) {
    return nullptr;
  }
  std::optional<HostStat> made;
  if (HostStat st; beside->file().OpenedAs(&st) == 0) made = st;
  return std::make_unique<FileCopy>(std::move(beside), opened, made);
}

int DosFs::TakeOwnCopy(const std::string& host_path, const HostStat& st) {
  std::unique_ptr<HostFile> in;
  if (int err = host_.Open(host_path, OpenMode::kRead, 0, &in); err != 0) return err;
  std::unique_ptr<ReplacingFile> beside;
  if (int err = ReplacingFile::Create(host_, host_path, kTempSuffix, st.mode, &beside); err != 0) {
    return err;
  }
  FileCopy copy(std::move(beside), st);
  copy.CopyRest(*in);
  ReplacingFile& file = copy.file();
  if (copy.spoiled()) return EIO;
  if (int err = file.CloseFile(); err != 0) return err;
  // The bits and, where the run may set it, the owner of the file it replaces.
  host_.SetOwner(file.temp_path(), st.uid, st.gid);
  if (int err = host_.SetMode(file.temp_path(), st.mode); err != 0) return err;
  return file.Commit();
}

int DosFs::FinishCopy(FileCopy& copy) {
  ReplacingFile& file = copy.file();
  // A spoiled copy is removed with `copy`, and the destination keeps what it held.
  if (copy.spoiled() || file.CloseFile() != 0) return -1;
  if (copy.made()) {
    TakeFolderOwner(file.temp_path(), *copy.made());
  } else {
    TakeFolderOwner(file.temp_path());
  }
  if (host_.SetModTime(file.temp_path(), copy.source().mtime) != 0 || file.Commit() != 0) {
    return -1;
  }
  NoteCreated(file.target());
  return 0;
}

int DosFs::MakeDir(std::string_view path) {
  std::optional<Resolved> r = Resolve(path);
  if (!r || r->found || !InBoard(r->host)) return 1;
  if (host_.MakeDir(r->host) != 0) return 1;
  TakeFolderOwner(r->host);
  NoteCreated(r->host);
  return 0;
}

bool DosFs::DirExists(std::string_view path) {
  std::optional<Resolved> r = Resolve(path);
  if (!r) return false;
  // A folder listed for the run is one; the run's own removals keep the listings right.
  if (listings_.count(r->host) != 0) return true;
  HostStat st;
  return host_.Stat(r->host, &st) == 0 && st.is_dir;
}

FileDate DosFs::GetFileDate(std::string_view name) { return Stamp(name).date; }

FileTimeOfDay DosFs::GetFileTime(std::string_view name) { return Stamp(name).time; }

DosFs::FileStamp DosFs::Stamp(std::string_view name) {
  FileStamp stamp;
  const std::optional<HostStat> st = Probe(name);
  if (!st) return stamp;
  stamp.status = st;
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

std::unique_ptr<LineReader> DosFs::OpenLines(std::string_view name, uint64_t* size) {
  HostStat st;
  std::unique_ptr<LineReader> lines = OpenLines(name, &st);
  *size = st.size;
  return lines;
}

std::unique_ptr<LineReader> DosFs::OpenLines(std::string_view name, HostStat* opened) {
  const std::string host = CreatablePath(name, "opening");
  std::unique_ptr<HostFile> file;
  if (int err = OpenHost(host, OpenMode::kRead, &file); err != 0) {
    ThrowHostError(err, "opening " + host);
  }
  if (int err = file->OpenedAs(opened); err != 0) ThrowHostError(err, "length of " + host);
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
  const std::string host = InPlacePath(name, "creating");
  std::unique_ptr<HostFile> file;
  if (int err = OpenHost(host, OpenMode::kCreate, &file); err != 0) {
    ThrowHostError(err, "creating " + host);
  }
  return std::make_unique<FileWriter>(std::move(file), host);
}

std::unique_ptr<FileWriter> DosFs::Append(std::string_view name) {
  const std::string host = InPlacePath(name, "appending to");
  std::unique_ptr<HostFile> file;
  if (int err = OpenHost(host, OpenMode::kAppend, &file); err != 0) {
    ThrowHostError(err, "appending to " + host);
  }
  return std::make_unique<FileWriter>(std::move(file), host);
}

std::unique_ptr<PublishedFile> DosFs::Publish(std::string_view name, OldVersion old_version) {
  // A published file that is a symbolic link into the board has its target replaced, and
  // the link stays; one out of it is itself replaced. The same look tells what is there now.
  WritePlace place = PlaceToWrite(CreatablePath(name, "creating"), "creating");
  const std::string host = std::move(place.path);
  const std::optional<HostStat> existing = place.there;
  if (IsProtected(host, host, existing)) {
    throw UnforeseenError{kErrPathAccess, "publishing over the DIR file " + host};
  }
  const std::string folder = SplitHostPath(host).first;
  const std::string temp = host + kTempSuffix;
  std::unique_ptr<HostFile> file;
  const bool keep_beside = old_version == OldVersion::kKeptBeside;
  // An old version is written over in place (its bits are those of the file it replaces),
  // unless anybody else holds it open: whoever does keeps it, and a new temporary file is
  // made instead.
  const auto write_over = [&](const std::string& old_path) -> std::unique_ptr<PublishedFile> {
    HostStat old_bytes;
    int err = host_.Open(old_path, OpenMode::kOverwrite, 0, &file);
    if (err == 0) err = file->OpenedAs(&old_bytes);
    // Not a file to write into: a device, or one with a name elsewhere as well.
    if (err == 0 && (old_bytes.is_other || old_bytes.names > 1)) err = EEXIST;
    if (err == 0) err = file->CheckUnshared();
    if (err == 0) {
      return std::make_unique<PublishedFile>(
          *this, std::make_unique<ReplacingFile>(host_, host, old_path, nullptr), old_bytes.size,
          std::make_unique<FileWriter>(std::move(file), old_path), keep_beside);
    }
    file.reset();
    if (err == EINVAL || err == ENOSYS || err == EOPNOTSUPP) plain_rename_.insert(folder);
    if (err != ENOENT) host_.Remove(old_path);  // its blocks are freed when they let go
    return nullptr;
  };
  if (keep_beside && existing && !existing->is_dir && plain_rename_.count(folder) == 0) {
    // The version before the one in place, kept beside it by the last run.
    if (std::unique_ptr<PublishedFile> out = write_over(temp)) return out;
  }
  // The spare takes only the place of an existing file. It keeps its name, the temporary
  // name of the folder's first file published in this run, and is swapped with the file
  // it now holds: a killed run leaves it, which the next run writes over when it publishes
  // that first file again.
  if (auto spare = spares_.find(folder);
      !keep_beside && spare != spares_.end() && existing && !existing->is_dir) {
    const std::string spare_path = std::move(spare->second);
    spares_.erase(spare);
    if (std::unique_ptr<PublishedFile> out = write_over(spare_path)) return out;
  }
  std::unique_ptr<ReplacingFile> beside;
  if (int err = ReplacingFile::Create(host_, host, kTempSuffix, kNewFilePerm, &beside); err != 0) {
    ThrowHostError(err, "creating " + temp);
  }
  if (HostStat made; beside->file().OpenedAs(&made) == 0) {
    TakeFolderOwner(temp, made);
  } else {
    TakeFolderOwner(temp);
  }
  auto writer = std::make_unique<FileWriter>(beside->TakeFile(), temp);
  return std::make_unique<PublishedFile>(*this, std::move(beside), std::nullopt, std::move(writer),
                                         keep_beside);
}

int DosFs::PutInPlace(ReplacingFile& beside, const HostStat* replaced, const HostStat* published,
                      bool keep_beside) {
  const std::string& target = beside.target();
  const std::string folder = SplitHostPath(target).first;
  // Without the identity of the new version, a later spare might be that very file.
  const bool swap = replaced != nullptr && published != nullptr && plain_rename_.count(folder) == 0;
  int err = swap ? beside.Swap() : ENOSYS;
  const bool cannot_swap = err == EINVAL || err == ENOSYS || err == EOPNOTSUPP;
  if (swap && cannot_swap) plain_rename_.insert(folder);
  if (err != 0 && !cannot_swap && err != ENOENT) {  // ENOENT: the old version is gone
    beside.Abandon();
    return err;
  }
  if (err == 0) {
    // The temporary's name now holds the previous version.
    if (keep_beside) {
      // Kept there for the next run.
    } else if (published_.count({replaced->device, replaced->inode}) != 0 ||
               spares_.count(folder) != 0) {
      host_.Remove(beside.temp_path());
    } else {
      spares_.emplace(folder, beside.temp_path());
    }
  } else {
    err = beside.Commit();
    if (err != 0) return err;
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
  const std::string host =
      access == Access::kRead ? CreatablePath(name, "opening") : InPlacePath(name, "opening");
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

void DosFs::WillRead(std::string_view name, uint64_t bytes) {
  if (std::optional<Resolved> r = Resolve(name)) host_.WillRead(r->host, bytes);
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
  // The listing pass leaves a DIR file out of the board alone (DirFileLinkedOutside); one
  // that has become a link out since is not replaced either.
  const WritePlace place = PlaceToWrite(host, "rewriting");
  if (place.link_out) {
    throw UnforeseenError{kErrPathAccess,
                          "rewriting " + host + " (a link leads it out of the mapped folders)"};
  }
  const std::string& target = place.path;
  std::unique_ptr<ReplacingFile> beside;
  // Only the run reads the temporary; it gets the DIR file's bits just before the rename.
  if (int err = ReplacingFile::Create(host_, target, kTempSuffix, 0600, &beside); err != 0) {
    ThrowHostError(err, "creating " + target + kTempSuffix);
  }
  std::optional<HostStat> made;
  if (HostStat st; beside->file().OpenedAs(&st) == 0) made = st;
  auto writer = std::make_unique<FileWriter>(beside->TakeFile(), beside->temp_path());
  return std::make_unique<DirRewrite>(*this, std::string(name), std::move(beside), expected, made,
                                      std::move(writer));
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
