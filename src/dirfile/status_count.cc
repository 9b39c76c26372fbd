// Counting a DIR file's entries by status, and the backup copy made before a DIR file is
// rewritten. Neither looks at the listed files or changes the DIR file.
#include "dirfile/status_count.h"

#include <array>
#include <cmath>
#include <memory>

#include "dirfile/dir_line.h"
#include "dirfile/maintained_dir.h"
#include "screen/status_screen.h"

namespace {

// Adds one entry's size to a byte total, as if the sum were taken in floating point and
// rounded to the nearest whole number, a half to the even neighbour: the total is whole, so
// only an exact half in the size decides by the parity of the new total. Kept in whole
// numbers so that the total stays exact however large it grows. A size the total cannot
// hold any more adds nothing: one DIR line must not stop the run.
void AddSize(int64_t* total, double size) {
  constexpr double kLimit = 9223372036854775808.0;  // 2^63
  if (!(std::fabs(size) < kLimit)) return;
  const double whole = std::floor(size);
  const double fraction = size - whole;
  int64_t add = static_cast<int64_t>(whole);
  int64_t sum;
  if (__builtin_add_overflow(*total, add, &sum)) return;
  if (fraction > 0.5 || (fraction == 0.5 && (sum & 1) != 0)) {
    if (__builtin_add_overflow(sum, int64_t{1}, &sum)) return;
  }
  *total = sum;
}

}  // namespace

void DirStatusTally::Line(std::string_view line) {
  const EntryStatus status = CountedEntryStatus(line);
  if (status == EntryStatus::kNone) return;
  const int slot = SlotOf(status);
  ++counters_.DirFiles[slot];
  AddSize(&counters_.DirBytes[slot], EntrySizeOf(line));
}

void CountDirStatus(DosFs& fs, Console& console, std::string_view dir_file_path,
                    DirCounters& counters, bool /*share_loaded*/, DirLineWatcher* watcher) {
  // Opens never lock anything on this host, so the host's other nodes may go on reading and
  // appending whether or not the operator's system had file sharing loaded.
  const std::string_view path = dir_file_path;
  uint64_t size = 0;
  std::unique_ptr<LineReader> reader = fs.OpenLines(path, &size);
  if (size != 0) {
    ShowStage(console, Stage::kScanning);
    // Whole blocks of lines, as the listing pass reads them: no call per line.
    DirStatusTally tally(counters);
    std::array<std::string_view, kLineBlockSize> block;
    while (const size_t n = reader->NextLines(block.data(), block.size())) {
      for (size_t j = 0; j < n; ++j) {
        if (watcher != nullptr) watcher->DirLine(block[j]);
        tally.Line(block[j]);
      }
    }
  }
  ClearStageMarker(console, Stage::kScanning);
  reader->Close();
}

bool TakeDirStatus(Console& console, const DirCounters& counted, DirCounters& counters) {
  for (int s = kSlotOnline; s <= kSlotOffLine; ++s) {
    if (counters.DirFiles[s] != 0 || counters.DirBytes[s] != 0) return false;
  }
  ShowStage(console, Stage::kScanning);
  for (int s = kSlotOnline; s <= kSlotOffLine; ++s) {
    counters.DirFiles[s] = counted.DirFiles[s];
    counters.DirBytes[s] = counted.DirBytes[s];
  }
  ClearStageMarker(console, Stage::kScanning);
  return true;
}

std::string BackupPathOf(std::string_view dir_file_path) {
  return std::string(dir_file_path) + ".BAK";
}

std::unique_ptr<FileCopy> BackUpDirFile(DosFs& fs, Console& console, std::string_view dir_file_path,
                                        const HostStat& opened, std::string* backup_path,
                                        bool* onto_dir_file) {
  *backup_path = BackupPathOf(dir_file_path);
  std::unique_ptr<FileCopy> backup =
      fs.BeginCopyAfresh(dir_file_path, opened, *backup_path, onto_dir_file);
  if (backup == nullptr && !*onto_dir_file) console.Message("File Not found");
  return backup;
}

int FinishDirBackup(DosFs& fs, Console& console, FileCopy& backup) {
  const int result = fs.FinishCopy(backup);
  if (result != 0) console.Message("File Not found");
  return result;
}
