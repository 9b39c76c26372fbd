#include "dos/dir_hold_over.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "dos/dos_fs.h"
#include "host/pause.h"
#include "host/unforeseen_error.h"

namespace {

constexpr size_t kCarryBlock = 64 * 1024;
// Bytes that keep landing in the old file while it is carried are followed this many times
// in one go; the rest waits for the next carry.
constexpr int kCarryRounds = 16;
constexpr char kHeldMark[] = "$HELD";
// How often the run's end looks again at hold-overs that are still written to.
constexpr std::chrono::milliseconds kLookAgain(20);

// The count in a hold-over name of the DIR file named `base`; false for any other name.
bool ParseHoldOverName(const std::string& name, const std::string& base, uint64_t* carried) {
  const std::string head = base + kHeldMark;
  if (name.size() < head.size() + 2 || name.compare(0, head.size(), head) != 0 ||
      name.back() != '$') {
    return false;
  }
  const std::string digits = name.substr(head.size(), name.size() - head.size() - 1);
  if (digits.size() > 19) return false;
  uint64_t n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<uint64_t>(c - '0');
  }
  *carried = n;
  return true;
}

}  // namespace

void CarryTail(HostFs& host, HostFile& from, const std::string& to, uint64_t* carried) {
  std::unique_ptr<HostFile> out;
  std::string buf;
  for (int round = 0; round < kCarryRounds; ++round) {
    uint64_t size = 0;
    if (int err = from.Size(&size); err != 0) ThrowHostError(err, "examining " + to);
    if (size <= *carried) break;
    if (out == nullptr) {
      if (int err = host.Open(to, OpenMode::kAppend, 0600, &out); err != 0) {
        ThrowHostError(err, "appending to " + to);
      }
      buf.resize(kCarryBlock);
    }
    while (*carried < size) {
      size_t got = 0;
      const size_t want = static_cast<size_t>(std::min<uint64_t>(buf.size(), size - *carried));
      if (int err = from.ReadAt(*carried, buf.data(), want, &got); err != 0) {
        ThrowHostError(err, "reading " + to);
      }
      if (got == 0) break;
      if (int err = out->Write(buf.data(), got); err != 0) {
        ThrowHostError(err, "appending to " + to);
      }
      *carried += got;
    }
  }
  if (out != nullptr) {
    if (int err = out->Sync(); err != 0) ThrowHostError(err, "syncing " + to);
    if (int err = out->Close(); err != 0) ThrowHostError(err, "closing " + to);
  }
}

std::string DirHoldOvers::NameFor(const std::string& dir_file, uint64_t carried) {
  return dir_file + kHeldMark + std::to_string(carried) + "$";
}

void DirHoldOvers::Add(std::unique_ptr<HostFile> old_file, std::string name,
                       const std::string& target, uint64_t carried, std::string dos_path) {
  held_.push_back(
      HoldOver{std::move(old_file), std::move(name), target, carried, std::move(dos_path)});
  Carry(held_.back());
}

void DirHoldOvers::TakeOver(std::string_view dos_path) {
  const std::optional<std::string> host_path = fs_.HostPath(dos_path);
  if (!host_path) return;
  const auto [dir, base] = SplitHostPath(*host_path);
  HostFs& host = fs_.host();
  for (const std::string& name : fs_.NamesStartingWith(dir, base + kHeldMark)) {
    uint64_t carried = 0;
    if (!ParseHoldOverName(name, base, &carried)) continue;
    const std::string path = JoinHostPath(dir, name);
    if (std::any_of(held_.begin(), held_.end(), [&](const HoldOver& h) { return h.name == path; }))
      continue;
    std::unique_ptr<HostFile> file;
    if (host.Open(path, OpenMode::kRead, 0, &file) != 0) continue;  // gone meanwhile
    HostStat held_as, dir_file;
    if (file->Identify(&held_as) != 0) continue;
    if (host.Stat(*host_path, &dir_file) == 0 && dir_file.device == held_as.device &&
        dir_file.inode == held_as.inode) {
      // A second name of the DIR file itself: the run that made it stopped before the
      // replace. Nothing of it is to be carried.
      file->Close();
      host.Remove(path);
      continue;
    }
    // What it holds goes into the file the DIR file's rewrite replaced: the one a link in the
    // board leads to, where the name is a link's.
    const std::optional<std::string> target = fs_.DirFileTarget(dos_path);
    if (!target) {
      // The DIR file leads out of the board: no run of it makes a hold-over, and the name
      // is no run's (it goes, the file it may lead to stays as it is).
      file->Close();
      host.Remove(path);
      continue;
    }
    HoldOver h{std::move(file), path, *target, carried, std::string(dos_path)};
    if (!Release(h)) {
      Carry(h);
      held_.push_back(std::move(h));
    }
  }
}

std::vector<DirHoldOvers::StillWritten> DirHoldOvers::Finish() {
  still_written_.clear();
  if (held_.empty()) return {};
  const auto deadline = fs_.WriterWaitDeadline();
  for (;;) {
    for (auto it = held_.begin(); it != held_.end();) {
      if (Release(*it)) {
        it = held_.erase(it);
      } else {
        Carry(*it);
        ++it;
      }
    }
    const auto now = std::chrono::steady_clock::now();
    if (held_.empty() || now >= deadline) break;
    PauseFor(std::min<std::chrono::steady_clock::duration>(kLookAgain, deadline - now));
  }
  for (const HoldOver& h : held_) still_written_.push_back({h.dos_path, !h.name.empty()});
  return still_written_;
}

void DirHoldOvers::Carry(HoldOver& h) {
  const uint64_t before = h.carried;
  CarryTail(fs_.host(), *h.file, h.target, &h.carried);
  if (h.carried == before || h.name.empty()) return;
  // A run stopped before this rename carries the same bytes in again: twice, never none.
  // It keeps its place: beside the name the DIR file is known by, which may be a link's.
  const std::string renamed = NameFor(h.name.substr(0, h.name.rfind(kHeldMark)), h.carried);
  if (fs_.host().Rename(h.name, renamed) == 0) h.name = renamed;
}

bool DirHoldOvers::Release(HoldOver& h) {
  HostFs& host = fs_.host();
  // Under a read lease nobody holds it for writing, and nobody can begin to.
  const int err = h.file->TakeReadLease();
  if (err == EAGAIN) return false;
  if (err == 0 && h.file->LeaseBroken()) {
    h.file->ReleaseLease();
    return false;
  }
  // Where the host grants no lease, nobody can be told from somebody: the rest is carried
  // in and the name goes, as a replace there would have it.
  CarryTail(host, *h.file, h.target, &h.carried);
  if (!h.name.empty()) host.Remove(h.name);
  if (err == 0) h.file->ReleaseLease();
  h.file->CloseInBackground();
  return true;
}
