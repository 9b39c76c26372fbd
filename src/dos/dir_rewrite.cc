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

DirRewrite::DirRewrite(DosFs& fs, std::unique_ptr<ReplacingFile> beside, HostStat expected,
                       std::optional<HostStat> made, std::unique_ptr<FileWriter> writer)
    : fs_(fs),
      beside_(std::move(beside)),
      target_(beside_->target()),
      expected_(expected),
      made_(made),
      writer_(std::move(writer)) {}

DirRewrite::~DirRewrite() {
  writer_.reset();
  beside_->Abandon();
}

void DirRewrite::Append(std::string_view bytes) {
  if (done_) throw UnforeseenError{kErrBadFileMode, "writing finished rewrite of " + target_};
  writer_->Append(bytes);
}

void DirRewrite::Line(std::string_view text) {
  if (done_) throw UnforeseenError{kErrBadFileMode, "writing finished rewrite of " + target_};
  writer_->Line(text);
}

void DirRewrite::StartSync() {
  if (done_) throw UnforeseenError{kErrBadFileMode, "syncing finished rewrite of " + target_};
  writer_->StartSync();
}

DirRewrite::Outcome DirRewrite::Commit(std::unique_ptr<HostFile> held) {
  if (done_) throw UnforeseenError{kErrBadFileMode, "committing finished rewrite of " + target_};
  done_ = true;
  HostFs& host = fs_.host();
  auto fail = [&](int err, const char* what) {
    beside_->Abandon();
    ThrowHostError(err, std::string(what) + " " + target_);
  };
  try {
    writer_->Close(FileWriter::Sync::kYes);
  } catch (const UnforeseenError&) {
    writer_.reset();
    beside_->Abandon();
    throw;
  }
  writer_.reset();

  // The old file stays open across the rename, so that bytes written to it in that instant
  // can be carried over. One held since `expected` was taken is the file `expected` names:
  // whether its name still names it is told by the look under the lease below.
  std::unique_ptr<HostFile> old_file = std::move(held);
  if (old_file == nullptr) {
    if (int err = host.Open(target_, OpenMode::kRead, 0, &old_file); err != 0) {
      if (err == ENOENT) {
        beside_->Abandon();
        return Outcome::kChangedMeanwhile;
      }
      fail(err, "opening");
    }
  }
  const std::chrono::milliseconds wait = fs_.held_open_wait();
  const auto deadline = std::chrono::steady_clock::now() + wait;
  bool leased = false;
  for (;;) {
    // Nobody else may have the file open at the rename: a writer holding it would go on
    // writing to the replaced file.
    for (;;) {
      const int err = old_file->TakeWriteLease();
      if (err == 0) {
        leased = true;
        break;
      }
      if (err != EAGAIN) break;  // the host cannot tell: carried over below as it comes
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      int opened = 0, closed = 0;
      const int waited = left.count() > 0 ? old_file->WaitForOpenOrClose(
                                                static_cast<int>(left.count()), &opened, &closed)
                                          : ETIMEDOUT;
      if (waited != 0) {
        beside_->Abandon();
        return Outcome::kHeldOpen;
      }
    }
    HostStat now;
    int err = host.Stat(target_, &now);
    if (err != 0 && err != ENOENT) {
      if (leased) old_file->ReleaseLease();
      fail(err, "examining");
    }
    if (err == ENOENT || !SameFile(now, expected_)) {  // gone, or another file or changed
      if (leased) old_file->ReleaseLease();
      beside_->Abandon();
      return Outcome::kChangedMeanwhile;
    }
    // Somebody is opening it right now: let them have the file as it stands, and wait.
    if (leased && old_file->LeaseBroken()) {
      old_file->ReleaseLease();
      leased = false;
      continue;
    }
    // The host must go on appending to the new file as to the old one: same owner, group
    // and bits, or no replace. The temporary is the run's own: its owner and group are
    // those its create found.
    std::optional<HostStat> made = made_;
    if (HostStat st; !made && host.Stat(beside_->temp_path(), &st) == 0) made = st;
    if (made && (made->uid != now.uid || made->gid != now.gid) &&
        host.SetOwner(beside_->temp_path(), now.uid, now.gid) != 0) {
      if (leased) old_file->ReleaseLease();
      beside_->Abandon();
      return Outcome::kOwnerNotKept;
    }
    const char* what = "setting the bits of";
    err = host.SetMode(beside_->temp_path(), now.mode);
    if (err == 0) {
      what = "replacing";
      err = beside_->Commit();
    }
    if (err != 0) {
      if (leased) old_file->ReleaseLease();
      fail(err, what);
    }
    break;
  }
  // An open that reached the old file under the lease gets it once the lease is given back.
  const bool opened_meanwhile = leased && old_file->LeaseBroken();
  if (opened_meanwhile) {
    int opened = 0, closed = 0;  // what came before: not the waiting open's
    old_file->WaitForOpenOrClose(0, &opened, &closed);
    old_file->WaitForOpenOrClose(0, &opened, &closed);
  }
  if (leased) old_file->ReleaseLease();
  carried_ = expected_.size;
  CarryAppended(*old_file);
  if (opened_meanwhile) CarryUntilClosed(*old_file, wait);
  // Its blocks are freed by its last close, which need not be waited for.
  old_file->CloseInBackground();
  // The rename reaches the disk with the folder's sync, which the file layer does once for
  // all DIR files replaced in a folder (the old and the new file are both whole until then).
  fs_.NoteFolderToSync(SplitHostPath(target_).first);
  return Outcome::kReplaced;
}

void DirRewrite::CarryUntilClosed(HostFile& old_file, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  int opened = 0, closed = 0;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    const int err = old_file.WaitForOpenOrClose(static_cast<int>(left.count()), &opened, &closed);
    if (err != 0) break;
    CarryAppended(old_file);
    // Done once everybody who opened it has closed it again, and nobody else holds it or
    // is opening it.
    if (opened > 0 && closed >= opened && old_file.TakeWriteLease() == 0) {
      const bool opening = old_file.LeaseBroken();
      old_file.ReleaseLease();
      if (!opening) break;
    }
  }
  CarryAppended(old_file);
}

void DirRewrite::CarryAppended(HostFile& old_file) {
  HostFs& host = fs_.host();
  uint64_t& carried = carried_;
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
