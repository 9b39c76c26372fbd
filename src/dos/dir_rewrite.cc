#include "dos/dir_rewrite.h"

#include <cerrno>
#include <chrono>

#include "dos/dos_fs.h"
#include "host/unforeseen_error.h"

namespace {

bool SameFile(const HostStat& a, const HostStat& b) {
  return a.size == b.size && a.inode == b.inode && a.device == b.device && a.mtime == b.mtime;
}

}  // namespace

DirRewrite::DirRewrite(DosFs& fs, std::string dos_path, std::unique_ptr<ReplacingFile> beside,
                       HostStat expected, std::optional<HostStat> made,
                       std::unique_ptr<FileWriter> writer)
    : fs_(fs),
      dos_path_(std::move(dos_path)),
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

DirRewrite::Outcome DirRewrite::Commit(std::unique_ptr<HostFile> held, bool wait) {
  if (done_ && waiting_ == nullptr) {
    throw UnforeseenError{kErrBadFileMode, "committing finished rewrite of " + target_};
  }
  HostFs& host = fs_.host();
  auto fail = [&](int err, const char* what) {
    beside_->Abandon();
    ThrowHostError(err, std::string(what) + " " + target_);
  };
  // The old file stays open across the rename, so that bytes written to it in that instant
  // can be carried over. One held since `expected` was taken is the file `expected` names:
  // whether its name still names it is told by the look under the lease below.
  std::unique_ptr<HostFile> old_file = std::move(waiting_);
  if (!done_) {
    done_ = true;
    try {
      writer_->Close(FileWriter::Sync::kYes);
    } catch (const UnforeseenError&) {
      writer_.reset();
      beside_->Abandon();
      throw;
    }
    writer_.reset();
    old_file = std::move(held);
  }
  if (old_file == nullptr) {
    if (int err = host.Open(target_, OpenMode::kRead, 0, &old_file); err != 0) {
      if (err == ENOENT) {
        beside_->Abandon();
        return Outcome::kChangedMeanwhile;
      }
      fail(err, "opening");
    }
  }
  bool leased = false;
  std::string hold_over;  // the old file's second name through the rename, while it has one
  const auto drop_hold_over = [&] {
    if (!hold_over.empty()) host.Remove(hold_over);
    hold_over.clear();
  };
  for (;;) {
    // Nobody may have the file open for writing at the rename: a writer holding it would go
    // on writing to the replaced file. Readers may: they read the old file on, whole.
    for (;;) {
      const int err = old_file->TakeReadLease();
      if (err == 0) {
        leased = true;
        break;
      }
      if (err != EAGAIN) break;  // the host cannot tell: carried over below as it comes
      // One wait for the whole run: every file's wait ends when the first one's does.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          fs_.WriterWaitDeadline() - std::chrono::steady_clock::now());
      if (!wait && left.count() > 0) {
        waiting_ = std::move(old_file);  // asked again later, the temporary kept till then
        return Outcome::kWritersHold;
      }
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
    // Somebody is opening it for writing right now: let them have the file as it stands,
    // and wait.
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
    // An open that reaches the old file while the lease holds it gets it once the lease is
    // given back: the old file keeps a name, so that what such a writer writes, however
    // long, outlives the run. A host that cannot give it one replaces as before.
    // The name stands beside the one the directory list gives (a link's, where the DIR file
    // is shared by a link in the board), for that is where the next run looks.
    if (leased) {
      const std::string own = fs_.HostPath(dos_path_).value_or(target_);
      hold_over = DirHoldOvers::NameFor(own, expected_.size);
      if (host.Link(target_, hold_over) != 0) hold_over.clear();
    }
    const char* what = "setting the bits of";
    err = host.SetMode(beside_->temp_path(), now.mode);
    if (err == 0) {
      what = "replacing";
      err = beside_->Commit();
    }
    if (err != 0) {
      drop_hold_over();
      if (leased) old_file->ReleaseLease();
      fail(err, what);
    }
    break;
  }
  const bool opened_meanwhile = leased && old_file->LeaseBroken();
  if (!opened_meanwhile) drop_hold_over();  // nobody can reach the old file any more
  if (leased) old_file->ReleaseLease();
  if (opened_meanwhile) {
    // Carried over now and at the run's end; by the next run when the writer still holds
    // it then.
    fs_.hold_overs().Add(std::move(old_file), hold_over, target_, expected_.size, dos_path_);
  } else {
    carried_ = expected_.size;
    CarryTail(host, *old_file, target_, &carried_);
    // Its blocks are freed by its last close, which need not be waited for.
    old_file->CloseInBackground();
  }
  // The rename reaches the disk with the folder's sync, which the file layer does once for
  // all DIR files replaced in a folder (the old and the new file are both whole until then).
  fs_.NoteFolderToSync(SplitHostPath(target_).first);
  return Outcome::kReplaced;
}
