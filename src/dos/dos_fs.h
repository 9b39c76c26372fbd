// The DOS file layer: the only doorway to the file system. Everything above it names files
// with DOS path texts ("C:\BBS\DIR1", "VORLA\DIR7.VRL", "ALLFILES"); this layer turns them
// into host paths through the drive map and a case-blind lookup, and offers the file
// services the run needs with DOS result values.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dos/dir_hold_over.h"
#include "dos/dir_rewrite.h"
#include "dos/drive_map.h"
#include "dos/file_copy.h"
#include "dos/published_file.h"
#include "host/byte_sink.h"
#include "host/clock.h"
#include "host/file_writer.h"
#include "host/host_fs.h"
#include "host/line_reader.h"
#include "host/random_file.h"

// Result of the file-present test; the values are those the callers compare with.
enum class FilePresence : int { kMissing = 0, kData = 1, kEmpty = -1 };

struct FileDate {
  int month = -1;  // -1 when the file cannot be opened
  int day = 0;
  int year = 0;  // four digits
};

struct FileTimeOfDay {
  int hour = -1;  // -1 when the file cannot be opened
  int minute = 0;
  int second = 0;  // always even
};

// How the run writes a file, for ForeseeWrite.
enum class WriteWay {
  kInPlace,    // opened for writing where it stands, created when missing (Create, Append)
  kReadWrite,  // opened for reading and writing, created when missing (OpenRandom)
  kBeside,     // written beside it and renamed into place (Publish, CopyFile, DirRewrite)
  kFolder,     // a folder that must exist or be made (MakeDir)
};

// What writing a file would meet, found without writing anything.
struct WriteForesight {
  int error = 0;       // 0 when the write would go; else the error number the run would stop with
  std::string host;    // the host path, when the DOS path names one
  std::string reason;  // why it would not go, in words
  bool exists = false;
};

class DosFs {
 public:
  // `current_dir` is the host folder that relative DOS paths (and drive roots given as
  // relative folders) start from.
  DosFs(HostFs& host, Clock& clock, DriveMap drives, std::string current_dir);
  ~DosFs();  // removes the spares (see Publish)
  DosFs(const DosFs&) = delete;
  DosFs& operator=(const DosFs&) = delete;

  HostFs& host() { return host_; }
  Clock& clock() { return clock_; }

  // How long the run waits for nodes that hold DIR files open for writing: one wait for the
  // whole run, from the first time it meets such a writer (WriterWaitDeadline); readers are
  // never waited for. 10 seconds unless set.
  void SetHeldOpenWait(std::chrono::milliseconds wait) { held_open_wait_ = wait; }
  std::chrono::milliseconds held_open_wait() const { return held_open_wait_; }
  // The largest DIR file that is backed up and rewritten: 2 GiB less a byte (the largest
  // file DOS keeps, and the largest byte count a directory's totals hold) unless set. A
  // larger one is listed from itself and left as it stands, rather than copied whole in
  // every run for nothing.
  static constexpr uint64_t kLargestRewrite = 2147483647;
  void SetLargestRewrite(uint64_t bytes) { largest_rewrite_ = bytes; }
  uint64_t largest_rewrite() const { return largest_rewrite_; }
  // The moment the run stops waiting for nodes that hold DIR files open for writing: the
  // held-open wait from the first time the run waits for one. Every later wait of the run
  // ends there too, so the waits overlap rather than add up.
  std::chrono::steady_clock::time_point WriterWaitDeadline();
  // The old files of replaced DIR files that nodes still write to (DirHoldOvers).
  DirHoldOvers& hold_overs() { return hold_overs_; }
  // The names in a host folder that begin with `prefix`, from the listing kept for the run,
  // in byte order.
  std::vector<std::string> NamesStartingWith(const std::string& host_dir, std::string_view prefix);

  // The host path a DOS path names. The text ends at its first NUL; blanks at the end of
  // it (and of each folder name) are not part of the name, nor are dots at the end of a
  // name; "\" and "/" both separate; "X:" picks a drive of the map, a path starting with a
  // separator uses drive C, any other path starts from the current folder; "." is skipped and ".."
  // goes up, never above a drive's root; a relative path's ".." stops at the root of the
  // drive that holds the current folder, or at the current folder itself when no drive does. Each
  // folder and the file are found case-blindly (the exact case first, else the first match in byte
  // order); a last name that does not exist is kept as written. Empty when the drive is unmapped or
  // a folder on the way does not exist. Folder listings are kept for the run; the run's own
  // creations and removals keep them right.
  std::optional<std::string> HostPath(std::string_view dos_path);
  // The host path of the file a DIR file's rewrite replaces: HostPath with a symbolic link
  // at the last name followed when it leads to a file in the board. Nothing when the path
  // names nothing or the link leads out of the board (such a DIR file is not rewritten).
  std::optional<std::string> DirFileTarget(std::string_view dos_path);

  // What keeps a run from rewriting a DIR file now, for the listing pass and the
  // installation check alike. Nobody may write it (no write bit for anyone: a CD-ROM area, a
  // file the sysop froze): it is listed but neither backed up nor rewritten.
  static bool NobodyMayWrite(const HostStat& st) { return (st.mode & 0222) == 0; }
  bool DirFileReadOnly(std::string_view name);
  // Another process has it open for writing (a node appending): a run waits for it, then
  // leaves it as it stands. False when nobody has (readers are not waited for) or the host
  // cannot tell. Changes nothing.
  bool DirFileHeldOpen(std::string_view name);
  // It lies outside the board, reached through a symbolic link (its own or a folder's): it
  // is listed but neither backed up nor rewritten, as nothing out there is ever written.
  bool DirFileLinkedOutside(std::string_view name);

  // The board is the mapped folders of the drive map and the run folder, where they really
  // are. Nothing outside it is ever created, written, replaced or deleted: the run writes
  // through a symbolic link only where the file it leads to lies in the board (a sysop may
  // share a file by a link inside the board). A link out of it at a name the run writes is
  // itself replaced by the file (a DIR file is left alone: DirFileLinkedOutside), and a
  // file whose folder lies outside, reached through a linked folder, is not written at
  // all: a create, write or copy there throws UnforeseenError (error 75), a delete or a new
  // folder there is not made.
  bool InBoard(const std::string& host_path);

  // The DIR files of this run. None is ever deleted or made the destination of a copy:
  // such a request throws UnforeseenError.
  void ProtectDirFile(std::string_view dos_path);
  bool IsProtectedDirFile(std::string_view dos_path);
  // A published file never replaces one either: throws UnforeseenError when `host_path` (a
  // resolved host path) is a DIR file of this run. Else returns the status of the file that
  // publishing there replaces (a link followed into the board only), nothing when none.
  std::optional<HostStat> RefusePublishingOverDirFile(const std::string& host_path);
  // The same look without the refusal.
  std::optional<HostStat> ReplacedAt(const std::string& host_path);

  // File services with DOS result values.
  FilePresence FilePresent(std::string_view name);
  bool FileExists(std::string_view name);  // can be opened for reading
  // Outcome not reported; a DIR file of this run is never deleted (throws).
  void DeleteFile(std::string_view name);
  // 0 copied; -1 destination not created or not fully written, or source unreadable (the
  // destination is then left as it was: the copy is renamed into place only when
  // complete), or source and destination the same file; 2 source not
  // found, 3 path not found, 4 no handle left, 5 access denied (a folder included). The
  // copy gets the source's modification time. A copy onto its own source, or onto a DIR
  // file of this run, is refused: it throws UnforeseenError.
  int CopyFile(std::string_view source, std::string_view destination);
  // CopyFile in two steps, for a copy made from bytes read for another purpose: begins the
  // copy of `source`, opened as `opened` (the copy takes its modification time), under
  // `destination`, with the same refusals. Nothing when the copy cannot be begun.
  std::unique_ptr<FileCopy> BeginCopy(std::string_view source, const HostStat& opened,
                                      std::string_view destination);
  // DeleteFile(destination), then BeginCopy, from one look at the destination. A destination
  // that is a DIR file of this run is neither deleted nor copied onto: nothing is begun, and
  // *onto_dir_file is set rather than anything thrown.
  std::unique_ptr<FileCopy> BeginCopyAfresh(std::string_view source, const HostStat& opened,
                                            std::string_view destination, bool* onto_dir_file);
  // Puts a complete copy in place: 0, or -1 as CopyFile (the destination then as it was).
  int FinishCopy(FileCopy& copy);
  int MakeDir(std::string_view path);  // 0 created, 1 not
  bool DirExists(std::string_view path);
  // The names in a folder, in byte order; none when it cannot be listed.
  std::vector<std::string> FolderNames(std::string_view path);
  FileDate GetFileDate(std::string_view name);
  FileTimeOfDay GetFileTime(std::string_view name);
  // FilePresent, GetFileDate and GetFileTime of one file from one look at it.
  struct FileStamp {
    FilePresence presence = FilePresence::kMissing;
    FileDate date;
    FileTimeOfDay time;
    std::optional<HostStat> status;  // as the open found it; nothing when it failed
  };
  FileStamp Stamp(std::string_view name);
  bool TestShare() { return false; }  // no SHARE on this host

  // What writing `name` the given way would meet (a blank name, an unmapped drive, a
  // missing folder, a folder or a device where the file goes, a folder that a link leads out
  // of the board, no permission), found by looking only.
  WriteForesight ForeseeWrite(std::string_view name, WriteWay way);

  // Opens; a failure throws UnforeseenError with the run's error number.
  std::unique_ptr<LineReader> OpenLines(std::string_view name);
  // The same, with the file's length as the open found it in *size.
  std::unique_ptr<LineReader> OpenLines(std::string_view name, uint64_t* size);
  // And the file's status as the open found it.
  std::unique_ptr<LineReader> OpenLines(std::string_view name, HostStat* opened);
  // The same when the file can be opened, with its length then in *size; else nothing.
  std::unique_ptr<LineReader> OpenLinesIfPresent(std::string_view name, uint64_t* size);
  std::unique_ptr<FileWriter> Create(std::string_view name);  // created or truncated
  std::unique_ptr<FileWriter> Append(std::string_view name);  // created when missing
  // Written beside `name` (name + kTempSuffix) and swapped into its place when closed; a
  // symbolic link has the file it points to replaced when that lies in the board, and is
  // itself replaced when it leads out of it (see InBoard). The old version stays as the
  // folder's spare, written over in place by the next file published there and swapped in
  // under its own name (the temporary name of the folder's first file published in the
  // run), unless anybody else holds it open or this run published it; bytes over a spare's
  // old ones reach the disk before the swap. Where names cannot be swapped, the new version
  // is renamed over the old one. Publishing over a DIR file of this run throws
  // UnforeseenError.
  //
  // With OldVersion::kKeptBeside the old version is kept beside the file instead, under
  // its temporary name, from one run to the next, and the next run writes the new version
  // into it: for files published in every run into a folder of the run's own (the header
  // files, the listings). Nothing is then freed or allocated, and a power loss before the new bytes
  // reach the disk leaves only an older version of the same file under its name, so nothing is sent
  // to the disk early.
  enum class OldVersion { kFolderSpare, kKeptBeside };
  std::unique_ptr<PublishedFile> Publish(std::string_view name,
                                         OldVersion old_version = OldVersion::kFolderSpare);
  // Removes the spares left by Publish.
  void RemoveSpares();
  enum class Access { kRead, kReadWrite };  // kReadWrite creates a missing file
  std::unique_ptr<RandomFile> OpenRandom(std::string_view name, Access access);
  uint64_t FileLength(std::string_view name);
  // The file's identity now (size, inode, time), to notice a change before a replace.
  std::optional<HostStat> Snapshot(std::string_view name);
  // The first `bytes` of the file will be read soon (HostFs::WillRead).
  void WillRead(std::string_view name, uint64_t bytes);
  // `expected` is the DIR file as the read that its backup and rewrite are made from found
  // it (the status its open gave): a file changed since is not replaced.
  std::unique_ptr<DirRewrite> BeginDirRewrite(std::string_view name, const HostStat& expected);
  // Joins the pieces' bytes in order into `destination` (published); a piece that is not
  // there contributes nothing, and no byte 26 is added or honoured. A piece that is there
  // but cannot be opened or read, or a result that cannot be written, throws and leaves
  // the previous `destination` in place.
  void JoinFiles(const std::vector<std::string>& pieces, std::string_view destination);
  // Appends the bytes of one piece as JoinFiles does (nothing when it is not there; a
  // piece that is there but cannot be opened or read throws).
  void AppendPiece(std::string_view piece, PublishedFile& out);

  // Folders whose entries must survive a power loss (a DIR file was replaced in them) are
  // noted, and synced together by SyncFolders: once per folder rather than once per file.
  // A failed sync throws UnforeseenError.
  void NoteFolderToSync(const std::string& host_dir);
  void SyncFolders();

  // Gives a file or folder the run made the owner and group of the folder it is in, where
  // the run may set them (run as root over a board another user owns; else they are left),
  // and lets that group read it (and search a folder) whatever the run's creation mask, so
  // that the host, run as another member of the board's group, can read what the run made.
  // A folder's owner and group are looked at once in a run.
  void TakeFolderOwner(const std::string& host_path);
  // The same for a file whose status (`made`) is known.
  void TakeFolderOwner(const std::string& host_path, const HostStat& made);

  // For the layer's own helpers: keeps the folder listings right after a change.
  void NoteCreated(const std::string& host_path);
  void NoteRemoved(const std::string& host_path);
  // For PublishedFile: puts the closed temporary `beside` in the place of its target.
  // `replaced` is the file now there, if any; `published` the temporary's identity, when
  // known. Returns 0 or an errno value (the temporary is then removed).
  // `keep_beside`: the previous version stays under the temporary's name.
  int PutInPlace(ReplacingFile& beside, const HostStat* replaced, const HostStat* published,
                 bool keep_beside);

 private:
  // Cached listing of one host folder.
  struct Folder {
    std::vector<std::string> names;             // in byte order
    std::map<std::string, std::string> folded;  // upper-case name -> first such name
  };
  struct Resolved {
    std::string host;
    bool found = false;  // the last name is in its folder's listing
  };
  std::optional<Resolved> Resolve(std::string_view dos_path);
  std::optional<Resolved> ResolveThroughListings(std::string_view dos_path);
  bool IsProtectedHostPath(const std::string& host_path);
  // Notes that `path` (links followed) names a DIR file of the identity `st`.
  void NoteProtectedId(const HostStat& st, const std::string& path);
  // The same once the path's link is followed (to `target`, whose status is `st`).
  // Identities are checked against the DIR files as they are now, and brought up to date.
  bool IsProtected(const std::string& host_path, const std::string& target,
                   const std::optional<HostStat>& st);
  // The path with its last name's link followed into *target (the path itself when that
  // fails), and the status of the file there. *no_entry, when asked for, tells that the look
  // found no entry under the name at all (not even a link).
  std::optional<HostStat> LookThrough(const std::string& host_path, std::string* target,
                                      bool* no_entry = nullptr);
  // The file as found by opening it for reading, as the DOS services do; nothing when it
  // cannot be opened.
  std::optional<HostStat> Probe(std::string_view name);
  Folder* Listing(const std::string& host_dir);
  std::string CreatablePath(std::string_view name, const char* what);  // throws 76 when no folder
  // Where a file the run writes at `host_path` goes (see InBoard): `path` is the file a link
  // there leads to when that lies in the board, else `host_path` itself (`link_out` when a
  // link leading out of the board stands there, to be replaced); `there` is the status of
  // the file at `path`, nothing when none is there or the link is to be replaced. Throws
  // UnforeseenError when `path`'s folder lies outside the board.
  struct WritePlace {
    std::string path;
    std::optional<HostStat> there;
    bool link_out = false;
  };
  WritePlace PlaceToWrite(const std::string& host_path, const std::string& what);
  // CreatablePath for a file opened for writing where it stands: a link out of the board
  // there is removed first, and a file that has other names as well (a hard link) is
  // replaced by a copy of its own.
  std::string InPlacePath(std::string_view name, const char* what);
  // Puts a copy of the file at `host_path` (status `st`: its bytes, bits and owner) in its
  // place. 0 or an errno value (the file then as it was).
  int TakeOwnCopy(const std::string& host_path, const HostStat& st);
  const std::vector<std::string>& Board();
  // Where the folder really is (HostFs::RealFolder), each folder found once a run from the
  // one it is in: a look at whether its name is a link.
  int RealFolderOf(const std::string& dir, std::string* real);
  int OpenHost(const std::string& host_path, OpenMode mode, std::unique_ptr<HostFile>* out);
  // The copy's refusals (see CopyFile): `there` is what the destination holds now (links
  // followed), nothing when it holds nothing.
  void RefuseCopyOntoItself(const std::string& source, const std::string& destination,
                            const HostStat& opened, const std::optional<HostStat>& there);
  // Begins the copy's temporary beside `destination`; nothing when it cannot be made.
  std::unique_ptr<FileCopy> MakeCopy(const std::string& destination, const HostStat& opened);

  HostFs& host_;
  Clock& clock_;
  DriveMap drives_;
  std::string current_dir_;
  std::map<std::string, Folder> listings_;  // host folder -> its names
  // DOS path text -> what Resolve found through the listings (a path is resolved many
  // times in a run); emptied whenever a listing changes, and kept small.
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, Resolved, TextHash, std::equal_to<>> resolved_;
  std::map<std::string, std::string> spares_;          // host folder -> its spare (see Publish)
  std::set<std::string> plain_rename_;                 // folders where no spare is kept
  std::set<std::pair<uint64_t, uint64_t>> published_;  // files published: device, inode
  std::vector<std::string> folders_to_sync_;           // in the order first noted
  std::chrono::milliseconds held_open_wait_{10000};
  uint64_t largest_rewrite_ = kLargestRewrite;
  std::optional<std::chrono::steady_clock::time_point> writer_wait_deadline_;
  DirHoldOvers hold_overs_{*this};
  std::set<std::string> protected_paths_;  // host paths of the DIR files
  // Their identities (device, inode), each with the paths (links followed) that named a DIR
  // file of that identity. A DIR file replaced since has a new identity, and the old
  // number may go to a file the run makes: a match counts only while one of its paths
  // still names a file of that identity (see IsProtected).
  std::map<std::pair<uint64_t, uint64_t>, std::vector<std::string>> protected_ids_;
  std::map<std::string, std::pair<uint32_t, uint32_t>> folder_owners_;  // folder -> uid, gid
  std::string floor_;  // ".." of a relative path stops here (see HostPath)
  std::optional<std::vector<std::string>> board_;    // real paths of the board's folders
  std::map<std::string, std::string> real_folders_;  // host folder -> where it really is
};
