// The rewrite of a DIR file that the host owns and may be appending to: it never loses a
// line, whatever fails and whenever the run is stopped.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "dos/byte_sink.h"
#include "dos/file_writer.h"
#include "dos/host_fs.h"

class DosFs;

// The new content goes to a temporary file in the DIR file's folder (the folder of the
// file a symbolic link points to, so the link stays). Commit syncs it, and replaces the
// DIR file by rename only when the DIR file is unchanged since `expected` was taken (size,
// inode, time); the new file gets the old one's permission bits, bytes appended to the old
// file in the instant around the rename are carried over, and the folder is noted for the
// file layer's SyncFolders.
// Any failure leaves the DIR file as it was and removes the temporary file; so does
// destruction without Commit.
class DirRewrite : public ByteSink {
 public:
  enum class Outcome { kReplaced, kChangedMeanwhile };
  // `target_host_path` is the file itself (links resolved).
  DirRewrite(DosFs& fs, std::string target_host_path, std::string temp_path, HostStat expected,
             std::unique_ptr<FileWriter> writer);
  ~DirRewrite() override;
  void Append(std::string_view bytes) override;
  void Line(std::string_view text) override;
  // Throws UnforeseenError when a write, sync or rename fails (nothing is replaced then).
  Outcome Commit();

 private:
  void CarryAppended(HostFile& old_file);

  DosFs& fs_;
  std::string target_;
  std::string temp_;
  HostStat expected_;
  std::unique_ptr<FileWriter> writer_;
  bool done_ = false;
};
