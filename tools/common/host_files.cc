#include "common/host_files.h"

#include <cstring>
#include <memory>

int ReadHostFile(HostFs& fs, const std::string& path, std::string* bytes) {
  bytes->clear();
  std::unique_ptr<HostFile> file;
  if (int err = fs.Open(path, OpenMode::kRead, 0, &file)) return err;
  char buf[64 * 1024];
  for (;;) {
    size_t got = 0;
    if (int err = file->Read(buf, sizeof buf, &got)) return err;
    if (got == 0) break;
    bytes->append(buf, got);
  }
  return file->Close();
}

int ReplaceHostFile(HostFs& fs, const std::string& path, std::string_view bytes) {
  const std::string temp = path + ".new-tmp";
  // A replaced file keeps its permission bits.
  HostStat old;
  const bool replacing = fs.Stat(path, &old) == 0;
  std::unique_ptr<HostFile> file;
  int err = fs.Open(temp, OpenMode::kCreate, replacing ? old.mode : 0644, &file);
  if (err == 0 && replacing) err = fs.SetMode(temp, old.mode);  // past the creation mask
  if (err == 0) err = file->Write(bytes.data(), bytes.size());
  if (err == 0) err = file->Sync();
  if (file) {
    const int close_err = file->Close();
    if (err == 0) err = close_err;
  }
  if (err == 0) err = fs.Rename(temp, path);
  if (err != 0 && file) fs.Remove(temp);
  return err;
}

std::string ErrorText(int err) { return std::strerror(err); }
