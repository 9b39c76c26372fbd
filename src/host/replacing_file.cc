#include "host/replacing_file.h"

#include <cerrno>
#include <utility>

namespace {

// Removals of what stands under a temporary's name before its create gives up: more are
// needed only when somebody keeps putting something there.
constexpr int kCreateTries = 3;

}  // namespace

int ReplacingFile::Create(HostFs& host, std::string target, std::string_view suffix, uint32_t perm,
                          std::unique_ptr<ReplacingFile>* out) {
  std::string temp = target + std::string(suffix);
  std::unique_ptr<HostFile> file;
  // Always a new file: whatever stands under the name (a temporary a killed run left, a
  // symbolic link, a hard link to some other file) is removed, never written into.
  int err = host.Open(temp, OpenMode::kCreateNew, perm, &file);
  for (int tries = 0; err == EEXIST && tries < kCreateTries; ++tries) {
    if (int removed = host.Remove(temp); removed != 0 && removed != ENOENT) return removed;
    err = host.Open(temp, OpenMode::kCreateNew, perm, &file);
  }
  if (err != 0) return err;
  *out = std::make_unique<ReplacingFile>(host, std::move(target), std::move(temp), std::move(file));
  return 0;
}

ReplacingFile::ReplacingFile(HostFs& host, std::string target, std::string temp,
                             std::unique_ptr<HostFile> file)
    : host_(host), target_(std::move(target)), temp_(std::move(temp)), file_(std::move(file)) {}

ReplacingFile::~ReplacingFile() { Abandon(); }

int ReplacingFile::CloseFile(bool sync) {
  if (file_ == nullptr) return 0;
  int err = sync ? file_->Sync() : 0;
  const int close_err = file_->Close();
  file_.reset();
  if (err == 0) err = close_err;
  if (err != 0) Abandon();
  return err;
}

int ReplacingFile::Commit(CommitOptions options) {
  if (settled_) return EBADF;
  if (int err = CloseFile(options.sync_file); err != 0) return err;
  if (int err = host_.Rename(temp_, target_); err != 0) {
    Abandon();
    return err;
  }
  settled_ = true;
  if (options.sync_folder) return host_.SyncDir(SplitHostPath(target_).first);
  return 0;
}

int ReplacingFile::Swap() {
  if (settled_) return EBADF;
  if (int err = CloseFile(); err != 0) return err;
  if (int err = host_.Exchange(temp_, target_); err != 0) return err;
  settled_ = true;
  return 0;
}

void ReplacingFile::Abandon() {
  if (file_ != nullptr) {
    file_->Close();
    file_.reset();
  }
  if (settled_) return;
  settled_ = true;
  host_.Remove(temp_);
}
