// The run log: a text file of fixed 64-byte lines (62 text bytes, CR, LF) that every run
// appends its account to, record by record.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_fs.h"
#include "host/clock.h"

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
  // "**** Unable to Read " + path: the file is there, but the run may not open it.
  void LogUnreadable(std::string_view path);
  // "**** Not A Plain File " + path: a folder or a device stands under the name.
  void LogNotAPlainFile(std::string_view path);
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
  // "**** Too Large, Not Rewritten " + path: past the largest DIR file the run maintains.
  void LogTooLarge(std::string_view path);
  // "**** Owner Not Kept, Not Rewritten " + path.
  void LogOwnerNotKept(std::string_view path);
  // "**** Linked Outside, Not Rewritten " + path: a link leads it out of the mapped folders.
  void LogLinkedOutside(std::string_view path);
  // The end entry and the closing separator, then the log is closed.
  void LogNormalEnd(Clock& clock);
  // After the normal end only: "VORLA Program Stopped with Error nn at hh:mm:ss" in the
  // separator's place, and the separator after it. Does nothing at any other time.
  void LogLateStop(Clock& clock, int error_number);
  void Write(std::string_view text);  // one entry at the next record number
  void Close();
  bool is_open() const { return file_ != nullptr; }
  int64_t LogRecordNumber() const { return record_number_; }
  // What the "****" entries of this run told, in their order and words, without the stars
  // ("Owner Not Kept, Not Rewritten C:\BBS\DIR1"): what the sysop must act on. An entry
  // for a path left blank (a field not filled in on purpose) is not among them.
  const std::vector<std::string>& Warnings() const { return warnings_; }

  static constexpr char kLogPrefix[] = "     ";

 private:
  // "**** " + words + path, kept among the warnings too.
  void WriteWarning(std::string_view words, std::string_view path);

  std::unique_ptr<RandomFile> file_;
  int64_t record_number_ = 1;  // next record to write, 1-based
  DosFs* fs_ = nullptr;        // where the log was opened, for an entry after its end
  std::string file_name_;
  bool ended_ = false;  // the normal end is written and the log closed
  std::vector<std::string> warnings_;
};
