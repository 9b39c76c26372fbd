// The rewrite of a DIR file that the host owns and may be appending to: it never loses a
// line, whatever fails and whenever the run is stopped.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/byte_sink.h"
#include "host/file_writer.h"
#include "host/host_fs.h"
#include "host/replacing_file.h"

class DosFs;

// The new content goes to a temporary file in the DIR file's folder (the folder of the
// file a symbolic link points to, so the link stays). Commit syncs it, and replaces the
// DIR file by rename only when the DIR file is unchanged since `expected` was taken (size,
// inode, time); the new file gets the old one's owner, group and permission bits (or the
// DIR file stays as it is), and the folder is noted
// for the file layer's SyncFolders.
//
// No line another process writes is lost. The rename happens under a read lease on the
// DIR file, which the host grants only while nobody has the file open for writing, and
// which makes any open of it for writing wait until the lease is given back; readers go on
// reading the old file, whole, and cost nothing. A process holding it open for writing (a
// node keeping it open to append) is waited for, up to the run's one wait for writers
// (DosFs::WriterWaitDeadline), and while it still holds the file then the DIR file is left
// as it stands (kHeldOpen). Through the rename the old file keeps a hold-over name beside
// the DIR file (DirHoldOvers): a process whose open reaches the old file in the instant of
// the rename writes to it for as long as it likes, and what it writes is carried over to
// the new file, by this run or the next (DirHoldOvers). Where the host grants no lease
// (another owner's file, a network file system) the rename goes ahead and bytes appended in
// the instant around it are carried over.
// Any failure leaves the DIR file as it was and removes the temporary file; so does
// destruction without Commit.
class DirRewrite : public ByteSink {
 public:
  // kOwnerNotKept: the new file could not be given the old one's owner and group (a run
  // as another user), so the DIR file is left as it stands.
  // kWritersHold (only when not waiting): a process holds the DIR file open for writing
  // and the run's wait for writers is not over; nothing is done, and Commit is to be asked
  // again (or the rewrite dropped).
  enum class Outcome { kReplaced, kChangedMeanwhile, kHeldOpen, kOwnerNotKept, kWritersHold };
  // `beside` is the temporary beside the file itself (links resolved), which `writer` writes;
  // `made` is the temporary as its create found it, when known.
  // `dos_path` is the DIR file's path as the run names it.
  DirRewrite(DosFs& fs, std::string dos_path, std::unique_ptr<ReplacingFile> beside,
             HostStat expected, std::optional<HostStat> made, std::unique_ptr<FileWriter> writer);
  ~DirRewrite() override;
  void Append(std::string_view bytes) override;
  void Line(std::string_view text) override;
  // The writer until Commit.
  FileWriter* buffered_writer() override { return done_ ? nullptr : writer_.get(); }
  // Starts sending the new content to the disk while the caller goes on with other work;
  // Commit then waits for it. Nothing may be written after it. Throws as a write does.
  void StartSync();
  // Throws UnforeseenError when a write, sync or rename fails (nothing is replaced then).
  // `held`: the DIR file as the caller has held it open, for reading, since `expected` was
  // taken, and nowhere else in the run; without it the file is opened here.
  // `wait`: a process holding the DIR file open for writing is waited for, up to the
  // run's one wait for writers; else Commit returns kWritersHold at once while that wait
  // lasts, so that the caller goes on with its work and asks again (`held` is then taken
  // by the first call only).
  Outcome Commit(std::unique_ptr<HostFile> held = nullptr, bool wait = true);

 private:
  DosFs& fs_;
  std::string dos_path_;
  std::unique_ptr<ReplacingFile> beside_;  // outlives the writer, which closes first
  const std::string& target_;              // beside_'s target
  HostStat expected_;
  std::optional<HostStat> made_;
  uint64_t carried_ = 0;  // bytes of the old file the new one holds
  std::unique_ptr<FileWriter> writer_;
  bool done_ = false;
  std::unique_ptr<HostFile> waiting_;  // the old file, while Commit is to be asked again
};
