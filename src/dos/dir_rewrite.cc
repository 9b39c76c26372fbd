#include "dos/dir_rewrite.h"

#include <algorithm>
#include <cerrno>

#include "dos/dos_fs.h"
#include "dos/unforeseen_error.h"

namespace {

constexpr size_t kCarryBlock = 64 * 1024;
// Appends that keep landing in the old file after the rename are followed this many times;
// a writer that still holds the old file open after that is not waited for.
constexpr int kCarryRounds = 16;

bool SameFile(const HostStat& a, const HostStat& b) {
  return a.size == b.size && a.inode == b.inode && a.device == b.device && a.mtime == b.mtime;
}

}  // namespace

DirRewrite::DirRewrite(DosFs& fs, std::string target_host_path, std::string temp_path,
                       HostStat expected, std::unique_ptr<FileWriter> writer)
    : fs_(fs),
      target_(std::move(target_host_path)),
      temp_(std::move(temp_path)),
      expected_(expected),
      writer_(std::move(writer)) {}

DirRewrite::~DirRewrite() {
  if (done_) return;
  writer_.reset();
  fs_.host().Remove(temp_);
}

void DirRewrite::Append(std::string_view bytes) {
  if (done_) throw UnforeseenError{kErrBadFileMode, "writing finished rewrite of " + target_};
  writer_->Append(bytes);
}

void DirRewrite::Line(std::string_view text) {
  if (done_) throw UnforeseenError{kErrBadFileMode, "writing finished rewrite of " + target_};
  writer_->Line(text);
}

DirRewrite::Outcome DirRewrite::Commit() {
  if (done_) throw UnforeseenError{kErrBadFileMode, "committing finished rewrite of " + target_};
  done_ = true;
  HostFs& host = fs_.host();
  auto fail = [&](int err, const char* what) {
    host.Remove(temp_);
    ThrowHostError(err, std::string(what) + " " + target_);
  };
  try {
    writer_->Close(FileWriter::Sync::kYes);
  } catch (const UnforeseenError&) {
    writer_.reset();
    host.Remove(temp_);
    throw;
  }
  writer_.reset();

  // The old file stays open across the rename, so that bytes the host appends to it in
  // that instant can be carried over.
  std::unique_ptr<HostFile> old_file;
  if (int err = host.Open(target_, OpenMode::kRead, 0, &old_file); err != 0) {
    if (err == ENOENT) {
      host.Remove(temp_);
      return Outcome::kChangedMeanwhile;
    }
    fail(err, "opening");
  }
  HostStat now;
  if (int err = host.Stat(target_, &now); err != 0) fail(err, "examining");
  if (!SameFile(now, expected_)) {
    host.Remove(temp_);
    return Outcome::kChangedMeanwhile;
  }
  if (int err = host.SetMode(temp_, now.mode); err != 0) fail(err, "setting the bits of");
  if (int err = host.Rename(temp_, target_); err != 0) fail(err, "replacing");
  CarryAppended(*old_file);
  old_file->Close();
  // The rename reaches the disk with the folder's sync, which the file layer does once for
  // all DIR files replaced in a folder (the old and the new file are both whole until then).
  fs_.NoteFolderToSync(SplitHostPath(target_).first);
  return Outcome::kReplaced;
}

void DirRewrite::CarryAppended(HostFile& old_file) {
  HostFs& host = fs_.host();
  uint64_t carried = expected_.size;
  std::unique_ptr<HostFile> out;
  std::string buf;
  for (int round = 0; round < kCarryRounds; ++round) {
    uint64_t size = 0;
    if (int err = old_file.Size(&size); err != 0) ThrowHostError(err, "examining " + target_);
    if (size <= carried) break;
    if (out == nullptr) {
      if (int err = host.Open(target_, OpenMode::kAppend, 0600, &out); err != 0) {
        ThrowHostError(err, "appending to " + target_);
      }
      buf.resize(kCarryBlock);
    }
    while (carried < size) {
      size_t got = 0;
      const size_t want = static_cast<size_t>(std::min<uint64_t>(buf.size(), size - carried));
      if (int err = old_file.ReadAt(carried, buf.data(), want, &got); err != 0) {
        ThrowHostError(err, "reading " + target_);
      }
      if (got == 0) break;
      if (int err = out->Write(buf.data(), got); err != 0) {
        ThrowHostError(err, "appending to " + target_);
      }
      carried += got;
    }
  }
  if (out != nullptr) {
    if (int err = out->Sync(); err != 0) ThrowHostError(err, "syncing " + target_);
    if (int err = out->Close(); err != 0) ThrowHostError(err, "closing " + target_);
  }
}
