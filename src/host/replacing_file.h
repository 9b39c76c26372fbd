// A file written under a temporary name beside the one it replaces, so that nobody ever
// sees it half-written: the shared steps of every write-beside-then-rename in the system.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "host/host_fs.h"

// Owns the temporary `target + suffix`: created by Create, written by the caller through
// file() (or a writer the file is handed to by TakeFile), and put in the target's place by
// Commit or Swap. Until then every failure and the destructor remove the temporary, so the
// target keeps its previous version. What to check or set before the rename stays the
// caller's.
class ReplacingFile {
 public:
  struct CommitOptions {
    bool sync_file = false;    // force the bytes to the disk before the rename
    bool sync_folder = false;  // make the rename itself survive a power loss
  };

  // Creates the temporary anew with `perm` (what stood under its name is removed first,
  // never written into or followed). Returns 0 or an errno value; on failure *out is left
  // empty and nothing is made.
  static int Create(HostFs& host, std::string target, std::string_view suffix, uint32_t perm,
                    std::unique_ptr<ReplacingFile>* out);
  // Takes charge of `file`, already open under the temporary name `temp`.
  ReplacingFile(HostFs& host, std::string target, std::string temp, std::unique_ptr<HostFile> file);
  ~ReplacingFile();  // removes the temporary unless it was put in place
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  const std::string& target() const { return target_; }
  const std::string& temp_path() const { return temp_; }
  // The open temporary; only while neither TakeFile nor a close has been done.
  HostFile& file() { return *file_; }
  // Hands the open temporary over to a writer that closes it itself.
  std::unique_ptr<HostFile> TakeFile() { return std::move(file_); }
  // Closes the temporary, synced first when asked; on failure removes it. 0 or an errno value.
  int CloseFile(bool sync = false);
  // Closes the temporary if still held, then renames it over the target. On failure the
  // temporary is removed and the target is as it was. 0 or an errno value.
  int Commit(CommitOptions options);
  int Commit() { return Commit(CommitOptions{}); }
  // Swaps the closed temporary with the existing target: the temporary's name then holds
  // the previous version, which is the caller's from then on. On failure nothing is
  // removed, so the caller may still Commit or Abandon. 0 or an errno value.
  int Swap();
  // Removes the temporary now; the target stays as it was.
  void Abandon();

 private:
  HostFs& host_;
  std::string target_;
  std::string temp_;
  std::unique_ptr<HostFile> file_;
  bool settled_ = false;  // put in place or removed
};
