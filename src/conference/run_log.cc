/*
 * Appends the run's entries to a log of fixed-size records. StartRunLog opens the file and sets
 * the next record number, and every entry then goes through Write, which places it by that number
 * and steps on. LogNormalEnd closes the log, after which only LogLateStop reopens it, using the
 * file system and name kept from the start.
 */
#include "conference/run_log.h"

#include <algorithm>
#include <cmath>

#include "base/run_stamp.h"
#include "host/unforeseen_error.h"
#include "version.h"

namespace {

// The parentheses matter: with braces this would be a string of two characters, not 61 dashes.
const std::string kSeparator(61, '-');

}  // namespace

void RunLog::StartRunLog(DosFs& fs, Clock& clock, const std::string& file_name) {
  file_ = fs.OpenRandom(file_name, DosFs::Access::kReadWrite);
  fs_ = &fs;
  file_name_ = file_name;
  ended_ = false;
  // The record after the last one; a trailing partial record rounds to the nearest record,
  // a half to the even one. Rounded once here: from now on the number counts in whole steps.
  const double next = static_cast<double>(file_->Length()) / kLogRecordSize + 1.0;
  // A log of 160 bytes gives 3.5 and so record 4, at offset 192; one of 224 bytes gives 4.5 and
  // also record 4, which overwrites the partial record.
  record_number_ = static_cast<int64_t>(std::nearbyint(next));
  Write(kSeparator);
  const LocalTime now = clock.Now();
  Write(std::string(kLogPrefix) + "VORLA v:" VORLA_VERSION " : Started at " + TimeText(now) +
        " on " + DateText(now));
}

void RunLog::LogConferenceEvent(Clock& clock, std::string_view conf_name, int kind) {
  const std::string time = TimeText(clock.Now());
  std::string text(kLogPrefix);
  text += kind == 1 ? "  Started on " : "    Finished ";
  text += conf_name;
  text += " at " + time;
  Write(text);
}

void RunLog::LogMissingFile(std::string_view path) { WriteWarning("Unable to Find ", path); }

void RunLog::LogUnreadable(std::string_view path) { WriteWarning("Unable to Read ", path); }

void RunLog::LogNotAPlainFile(std::string_view path) { WriteWarning("Not A Plain File ", path); }

void RunLog::LogBackupIsDirFile(std::string_view path) {
  WriteWarning("Backup Is A DIR File, Not Rewritten ", path);
}

void RunLog::LogTooLarge(std::string_view path) { WriteWarning("Too Large, Not Rewritten ", path); }

void RunLog::LogReadOnly(std::string_view path) { WriteWarning("Read Only, Not Rewritten ", path); }

void RunLog::LogOwnerNotKept(std::string_view path) {
  WriteWarning("Owner Not Kept, Not Rewritten ", path);
}

void RunLog::LogStillWritten(std::string_view path, bool kept) {
  WriteWarning(kept ? "Still Written, Rest Next Run " : "Still Written, Rest Lost ", path);
}

void RunLog::LogLinkedOutside(std::string_view path) {
  WriteWarning("Linked Outside, Not Rewritten ", path);
}

void RunLog::LogHeldOpen(std::string_view path) { WriteWarning("Held Open, Not Rewritten ", path); }

void RunLog::WriteWarning(std::string_view words, std::string_view path) {
  std::string text(words);
  text += path;
  Write(std::string(kLogPrefix) + "**** " + text);
  // A blank path still gets its log entry but is not kept as a warning.
  if (path.find_first_not_of(' ') != std::string_view::npos) warnings_.push_back(std::move(text));
}

void RunLog::LogNormalEnd(Clock& clock) {
  Write(std::string(kLogPrefix) + "VORLA Program Terminated Normally at " + TimeText(clock.Now()));
  Write(kSeparator);
  Close();
  // Set only once the end entry is written and the file closed, because LogLateStop takes it as
  // leave to reopen the log.
  ended_ = true;
}

void RunLog::LogLateStop(Clock& clock, int error_number) {
  if (!ended_ || fs_ == nullptr) return;
  ended_ = false;
  file_ = fs_->OpenRandom(file_name_, DosFs::Access::kReadWrite);
  // Steps back onto the closing separator: if that was record 9, the number stood at 10, so the
  // stop entry becomes 9 and the new separator 10.
  --record_number_;
  Write(std::string(kLogPrefix) + "VORLA Program Stopped with Error " +
        std::to_string(error_number) + " at " + TimeText(clock.Now()));
  Write(kSeparator);
  Close();
}

void RunLog::Write(std::string_view text) {
  if (file_ == nullptr) throw UnforeseenError{kErrBadFileName, "run log not open"};
  std::string record(kLogRecordSize, ' ');
  // Longer text is cut at 62 bytes and shorter text keeps the blanks behind it, so the CR and LF
  // stay in place.
  const size_t n = std::min(text.size(), kLogTextSize);
  record.replace(0, n, text.data(), n);
  record[kLogTextSize] = '\r';
  record[kLogTextSize + 1] = '\n';
  file_->WriteAt(static_cast<uint64_t>(record_number_ - 1) * kLogRecordSize, record);
  // Reached only when the write succeeded; after a failure the next entry takes the same record.
  ++record_number_;
}

void RunLog::Close() {
  if (file_ == nullptr) return;
  // Moved out first, so the log counts as closed even if closing the file throws.
  std::unique_ptr<RandomFile> file = std::move(file_);
  file->Close();
}
