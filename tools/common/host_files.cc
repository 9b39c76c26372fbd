/*
 * Reads a file into a string in 64 KB pieces, or replaces one through a temporary neighbour; the
 * first error met ends the work and is returned.
 */
#include "common/host_files.h"

#include <cstring>
#include <memory>

#include "host/replacing_file.h"

int ReadHostFile(HostFs& fs, const std::string& path, std::string* bytes) {
  bytes->clear();
  std::unique_ptr<HostFile> file;
  if (int err = fs.Open(path, OpenMode::kRead, 0, &file)) return err;
  char buf[64 * 1024];
  for (;;) {
    size_t got = 0;
    if (int err = file->Read(buf, sizeof buf, &got)) return err;
    // A read of zero bytes without an error marks the end of the file.
    if (got == 0) break;
    bytes->append(buf, got);
  }
  return file->Close();
}

int ReplaceHostFile(HostFs& fs, const std::string& path, std::string_view bytes) {
  // A replaced file keeps its permission bits.
  HostStat old;
  const bool replacing = fs.Stat(path, &old) == 0;
  std::unique_ptr<ReplacingFile> temp;
  int err = ReplacingFile::Create(fs, path, ".new-tmp", replacing ? old.mode : 0644, &temp);
  if (err != 0) return err;
  // Set before the write, so the new content never stands under other permission bits than the old
  // file's.
  if (replacing) err = fs.SetMode(temp->temp_path(), old.mode);  // past the creation mask
  if (err == 0) err = temp->file().Write(bytes.data(), bytes.size());
  if (err != 0) return err;
  return temp->Commit({.sync_file = true});
}

std::string ErrorText(int err) { return std::strerror(err); }
