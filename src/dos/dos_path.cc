// The DOS path translation of DosFs: drive map, separators, case-blind lookup, and the
// folder listings and path resolutions it keeps for the run.
#include <algorithm>

#include "dos/dos_fs.h"
#include "dos/text_trim.h"
#include "host/unforeseen_error.h"

namespace {

// Paths whose resolution is kept at most (a directory's few files are resolved again and
// again while it is processed).
constexpr size_t kResolvedKept = 1024;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string Folded(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// The DOS text as DOS reads it: up to its first NUL, without trailing blanks.
std::string_view DosText(std::string_view text) {
  const size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  return WithoutTrailingBlanks(text);
}

}  // namespace

DosFs::DosFs(HostFs& host, Clock& clock, DriveMap drives, std::string current_dir)
    : host_(host), clock_(clock), drives_(std::move(drives)), current_dir_(std::move(current_dir)) {
  if (current_dir_.empty()) current_dir_.push_back('.');
  while (current_dir_.size() > 1 && current_dir_.back() == '/') current_dir_.pop_back();
  // As DOS stops ".." at a drive's root: the drive that holds the current folder, else the
  // current folder itself, is as far as a relative path climbs.
  floor_ = current_dir_;
  // Of the roots that hold the current folder the longest wins: with /srv/bbs/c/work as the
  // current folder and drives at /srv and /srv/bbs/c, floor_ becomes /srv/bbs/c.
  size_t best = 0;
  for (const std::optional<std::string>& root : drives_.roots) {
    if (!root) continue;
    std::string r = root->starts_with('/') ? *root : JoinHostPath(current_dir_, *root);
    while (r.size() > 1 && r.back() == '/') r.pop_back();
    // Paths are compared as text. The "/" looked for after the root keeps /srv/bbs/c from holding
    // /srv/bbs/cd.
    const bool holds = current_dir_ == r || r == "/" ||
                       (current_dir_.size() > r.size() && current_dir_.starts_with(r) &&
                        current_dir_[r.size()] == '/');
    if (holds && r.size() > best) {
      best = r.size();
      floor_ = r;
    }
  }
}

// Reads a folder from the host once and then answers from listings_, so later changes show only
// through NoteCreated and NoteRemoved. A folder that cannot be listed gives null and is not kept.
DosFs::Folder* DosFs::Listing(const std::string& host_dir) {
  auto it = listings_.find(host_dir);
  if (it != listings_.end()) return &it->second;
  std::vector<std::string> names;
  if (host_.ListDir(host_dir, &names) != 0) return nullptr;
  // The binary searches need this order, and it settles which spelling folded keeps: emplace
  // leaves an existing key alone, so of "README" and "readme" the first in byte order, "README",
  // stays.
  std::sort(names.begin(), names.end());
  Folder folder;
  for (const std::string& name : names) folder.folded.emplace(Folded(name), name);
  folder.names = std::move(names);
  return &listings_.emplace(host_dir, std::move(folder)).first->second;
}

// A path whose last name is missing is kept too, with found false, which is why NoteCreated has to
// empty resolved_.
std::optional<DosFs::Resolved> DosFs::Resolve(std::string_view dos_path) {
  if (auto it = resolved_.find(dos_path); it != resolved_.end()) return it->second;
  std::optional<Resolved> r = ResolveThroughListings(dos_path);
  // Only a path found through listings is kept: a folder that could not be listed is
  // tried again next time, as it may be there by then.
  if (r) {
    if (resolved_.size() >= kResolvedKept) resolved_.clear();
    resolved_.emplace(dos_path, *r);
  }
  return r;
}

// Gives nothing for a blank name, an unmapped drive or a folder on the way that is missing or
// cannot be listed. With drive C at /srv/bbs/c holding Dir1, "c:\dir1\New.txt" gives
// /srv/bbs/c/Dir1/New.txt, with found false when no such name is listed.
std::optional<DosFs::Resolved> DosFs::ResolveThroughListings(std::string_view dos_path) {
  std::string_view path = DosText(dos_path);
  if (path.empty()) return std::nullopt;
  std::string host;
  std::string floor;  // ".." does not climb above a drive's root
  const bool has_drive = path.size() >= 2 && path[1] == ':' && IsLetter(path[0]);
  if (has_drive || IsSeparator(path[0])) {
    // A leading separator without a letter means drive C. "C:WORK" and "C:\WORK" both start at the
    // drive's root, as no current folder is kept for each drive.
    const std::optional<std::string>& root = drives_.Root(has_drive ? path[0] : 'C');
    if (!root) return std::nullopt;
    host = root->starts_with('/') ? *root : JoinHostPath(current_dir_, *root);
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
    name = WithoutTrailingBlanks(name);
    // DOS ignores dots at the end of a name ("DIR1." is DIR1); "." and ".." stay.
    if (name.find_first_not_of('.') != std::string_view::npos) {
      while (name.back() == '.') name.remove_suffix(1);
    }
    // Doubled separators give empty names, dropped here: "DIR1\\.\A.TXT" leaves DIR1 and A.TXT.
    if (!name.empty() && name != ".") names.push_back(name);
  }

  Resolved out;
  out.found = true;  // a root or the current folder itself
  for (size_t k = 0; k < names.size(); ++k) {
    const bool last = k + 1 == names.size();
    if (names[k] == "..") {
      // At the floor a ".." is passed over without an error.
      if (host != floor && host != "/") {
        auto [parent, leaf] = SplitHostPath(host);
        // Cutting off the last name turns /srv/bbs into /srv, but "." and ".." do not show their
        // parent in their text: "." becomes "./..", then "./../..".
        host = leaf == ".." || leaf == "." ? JoinHostPath(host, "..") : parent;
      }
      continue;
    }
    Folder* folder = Listing(host);
    if (folder == nullptr) return std::nullopt;
    const std::string name(names[k]);
    const std::string* match = nullptr;
    // The exact spelling goes first: where README and Readme both exist, "Readme" finds its own
    // file, while "readme" gets README through folded.
    if (std::binary_search(folder->names.begin(), folder->names.end(), name)) {
      match = &name;
    } else if (auto it = folder->folded.find(Folded(name)); it != folder->folded.end()) {
      match = &it->second;
    }
    if (match == nullptr) {
      if (!last) return std::nullopt;
      out.found = false;
      host = JoinHostPath(host, name);
    } else {
      host = JoinHostPath(host, *match);
    }
  }
  // Without names the loop has listed nothing, so a root whose folder cannot be listed is caught
  // here.
  if (names.empty() && Listing(host) == nullptr) return std::nullopt;
  out.host = std::move(host);
  return out;
}

// A value does not mean that the file exists: a missing last name still has a path, and found is
// dropped here.
std::optional<std::string> DosFs::HostPath(std::string_view dos_path) {
  std::optional<Resolved> r = Resolve(dos_path);
  if (!r) return std::nullopt;
  return std::move(r->host);
}

// Adds the name to the kept listing without reading the folder again. A folder not listed yet
// needs nothing, as Listing will read it from the host.
void DosFs::NoteCreated(const std::string& host_path) {
  auto [dir, name] = SplitHostPath(host_path);
  auto it = listings_.find(dir);
  if (it == listings_.end()) return;
  Folder& folder = it->second;
  auto pos = std::lower_bound(folder.names.begin(), folder.names.end(), name);
  if (pos != folder.names.end() && *pos == name) return;
  // Kept resolutions may call this name missing, or lead to another spelling of it.
  resolved_.clear();
  folder.names.insert(pos, name);
  auto [entry, inserted] = folder.folded.emplace(Folded(name), name);
  // Keeps the rule of Listing that the first spelling in byte order stands for the folded name.
  if (!inserted && name < entry->second) entry->second = name;
}

void DosFs::NoteRemoved(const std::string& host_path) {
  auto [dir, name] = SplitHostPath(host_path);
  resolved_.clear();
  listings_.erase(host_path);  // a folder's own listing, if it was one
  real_folders_.erase(host_path);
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

const std::vector<std::string>& DosFs::Board() {
  if (board_) return *board_;
  // Found at the first write, when every mapped folder is there: a missing one holds
  // nothing to write into.
  board_.emplace();
  std::vector<std::string> folders{current_dir_};
  for (const std::optional<std::string>& root : drives_.roots) {
    if (root) folders.push_back(root->starts_with('/') ? *root : JoinHostPath(current_dir_, *root));
  }
  for (const std::string& folder : folders) {
    if (std::string real; host_.RealFolder(folder, &real) == 0) board_->push_back(std::move(real));
  }
  return *board_;
}

int DosFs::RealFolderOf(const std::string& dir, std::string* real) {
  if (auto seen = real_folders_.find(dir); seen != real_folders_.end()) {
    *real = seen->second;
    return 0;
  }
  // From the folder it is in, known already: one look at the name, whether it is a link.
  const auto [parent, name] = SplitHostPath(dir);
  std::string target;
  std::optional<HostStat> st;
  int err = 0;
  if (parent == dir || name.empty() || name == "." || name == ".." ||
      host_.FollowLinkAndStat(dir, &target, &st) != 0 || target != dir) {
    err = host_.RealFolder(dir, real);
  } else if (!st || !st->is_dir) {
    err = st ? ENOTDIR : ENOENT;
  } else {
    // The same look tells the folder's owner (see TakeFolderOwner).
    folder_owners_.emplace(dir, std::make_pair(st->uid, st->gid));
    err = RealFolderOf(parent, real);
    if (err == 0) *real = JoinHostPath(*real, name);
  }
  if (err == 0) real_folders_.emplace(dir, *real);
  return err;
}

bool DosFs::InBoard(const std::string& host_path) {
  const auto [dir, name] = SplitHostPath(host_path);
  std::string real;
  // A folder that is not there holds nothing to write: the write fails by itself.
  if (RealFolderOf(dir, &real) != 0) return true;
  if (name == "..") {
    real = SplitHostPath(real).first;
  } else if (name != "." && !name.empty()) {
    real = JoinHostPath(real, name);
  }
  for (const std::string& root : Board()) {
    if (root == "/" || real == root ||
        (real.size() > root.size() && real.starts_with(root) && real[root.size()] == '/')) {
      return true;
    }
  }
  return false;
}

DosFs::WritePlace DosFs::PlaceToWrite(const std::string& host_path, const std::string& what) {
  WritePlace place;
  if (int err = host_.FollowLinkAndStat(host_path, &place.path, &place.there); err != 0) {
    ThrowHostError(err, what + " " + host_path);
  }
  if (place.path != host_path && !InBoard(place.path)) {
    place.path = host_path;
    place.there.reset();
    place.link_out = true;
  }
  if (!InBoard(place.path)) {
    throw UnforeseenError{kErrPathAccess,
                          what + " " + host_path + " (a link leads it out of the mapped folders)"};
  }
  return place;
}

std::string DosFs::InPlacePath(std::string_view name, const char* what) {
  const WritePlace place = PlaceToWrite(CreatablePath(name, what), what);
  if (place.link_out && host_.Remove(place.path) == 0) NoteRemoved(place.path);
  // The run's own files have one name; a second one (a hard link) may lie anywhere, and
  // keeps the file as it stands: the run goes on with a copy of its own.
  if (place.there && !place.there->is_dir && place.there->names > 1) {
    if (int err = TakeOwnCopy(place.path, *place.there); err != 0) {
      ThrowHostError(err, std::string(what) + " " + place.path);
    }
  }
  return place.path;
}

std::optional<std::string> DosFs::DirFileTarget(std::string_view dos_path) {
  std::optional<std::string> host = HostPath(dos_path);
  if (!host) return std::nullopt;
  std::string target;
  if (host_.FollowLink(*host, &target) != 0) return host;
  if (target != *host && !InBoard(target)) return std::nullopt;
  return target;
}

bool DosFs::DirFileLinkedOutside(std::string_view name) {
  std::optional<Resolved> r = Resolve(name);
  std::string target;
  return r && host_.FollowLink(r->host, &target) == 0 && !InBoard(target);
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
  if (!InBoard(r->host)) {
    out.error = kErrPathAccess;
    out.reason = "a link leads its folder out of the mapped folders";
    return out;
  }
  HostStat st;
  bool there = r->found && host_.Stat(r->host, &st) == 0;
  if (way == WriteWay::kFolder) {
    if (there && st.is_dir && !InBoard(JoinHostPath(r->host, "."))) {
      out.error = kErrPathAccess;
      out.reason = "the folder is a link out of the mapped folders";
      return out;
    }
    if (there && st.is_dir) return out;
    if (there) return refused(ENOTDIR, "a file stands where the folder goes");
    if (int err = host_.CheckAccess(SplitHostPath(r->host).first, Permission::kWrite); err != 0) {
      return refused(err, "the folder cannot be made: no permission in its parent folder");
    }
    return out;
  }
  std::string target = r->host;
  if (r->found && host_.FollowLink(r->host, &target) != 0) target = r->host;
  // A link out of the board gives way to the file: what it leads to counts for nothing.
  if (target != r->host && !InBoard(target)) there = false;
  if (there && st.is_dir) return refused(EISDIR, "a folder stands where the file goes");
  if (there && st.is_other) return refused(ENXIO, "a device or pipe stands where the file goes");
  if (way == WriteWay::kBeside || !there) {
    if (!there) target = r->host;
    if (int err = host_.CheckAccess(SplitHostPath(target).first, Permission::kWrite); err != 0) {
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
