// The run log: a text file of fixed 64-byte lines (62 text bytes, CR, LF) that every run
// appends its account to, record by record.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "dos/clock.h"
#include "dos/dos_fs.h"

inline constexpr size_t kLogRecordSize = 64;  // stored on disk; do not change
inline constexpr size_t kLogTextSize = 62;

class RunLog {
 public:
  // Opens the log (created when missing) and writes the separator and the start entry.
  void StartRunLog(DosFs& fs, Clock& clock, const std::string& file_name);
  // kind 1: "  Started on <name> at hh:mm:ss"; kind 2: "    Finished <name> at hh:mm:ss".
  void LogConferenceEvent(Clock& clock, std::string_view conf_name, int kind);
  // "**** Unable to Find " + path.
  void LogMissingFile(std::string_view path);
  // "**** Held Open, Not Rewritten " + path: another process held the DIR file open.
  void LogHeldOpen(std::string_view path);
  // "**** Still Written, Rest Next Run " + path: a node still writes to the old file of the
  // DIR file, which this run replaced; the next run carries in what it writes from now on.
  // Not `kept` (the old file has no name): "**** Still Written, Rest Lost " + path.
  void LogStillWritten(std::string_view path, bool kept);
  // "**** Backup Is A DIR File, Not Rewritten " + path.
  void LogBackupIsDirFile(std::string_view path);
  // "**** Read Only, Not Rewritten " + path.
  void LogReadOnly(std::string_view path);
  // "**** Owner Not Kept, Not Rewritten " + path.
  void LogOwnerNotKept(std::string_view path);
  // The end entry and the closing separator, then the log is closed.
  void LogNormalEnd(Clock& clock);
  // After the normal end only: "VORLA Program Stopped with Error nn at hh:mm:ss" in the
  // separator's place, and the separator after it. Does nothing at any other time.
  void LogLateStop(Clock& clock, int error_number);
  void Write(std::string_view text);  // one entry at the next record number
  void Close();
  bool is_open() const { return file_ != nullptr; }
  int64_t LogRecordNumber() const { return record_number_; }

  static constexpr char kLogPrefix[] = "     ";

 private:
  std::unique_ptr<RandomFile> file_;
  int64_t record_number_ = 1;  // next record to write, 1-based
  DosFs* fs_ = nullptr;        // where the log was opened, for an entry after its end
  std::string file_name_;
  bool ended_ = false;  // the normal end is written and the log closed
};
