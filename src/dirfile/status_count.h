// The two operations on a DIR file as a whole: counting its entries by status (in a read of
// its own, or in another reader's through DirStatusTally), and the backup copy made before
// it is rewritten.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "dirfile/dir_counters.h"
#include "dirfile/dir_line_watcher.h"
#include "dos/dos_fs.h"
#include "screen/console.h"

// The status count's rule for one line, for every reader of a DIR file's lines: a counted
// entry adds one to its status's slot (1-3) and its size to that slot's byte sum.
class DirStatusTally {
 public:
  explicit DirStatusTally(DirCounters& counters) : counters_(counters) {}
  void Line(std::string_view line);

 private:
  DirCounters& counters_;
};

// Adds the DIR file's counted entries and their bytes to slots 1-3. The caller made sure
// the file exists and is not empty. One pass, one block of lines in memory at a time; each
// line is also handed to `watcher` when one is given.
void CountDirStatus(DosFs& fs, Console& console, std::string_view dir_file_path,
                    DirCounters& counters, bool share_loaded, DirLineWatcher* watcher = nullptr);

// Takes the count of a DIR file that another reader of all its lines made with a
// DirStatusTally over counters starting from zero (`counted`), in place of CountDirStatus:
// the same slots 1-3 of `counters` result, and the screen shows what a count leaves on it.
// A byte sum rounds by the total it is added to, so this is done only while the slots are
// still zero; returns false, and does nothing, otherwise.
bool TakeDirStatus(Console& console, const DirCounters& counted, DirCounters& counters);

// The backup of a DIR file: its path + ".BAK".
std::string BackupPathOf(std::string_view dir_file_path);

// The backup of a DIR file (its old backup deleted first, *backup_path set to the backup's
// name), made from the bytes read to maintain it: begun here for the DIR file opened as
// `opened`, fed by the reader of the DIR file (LineReader::CopyReadsInto), and put in place
// by FinishDirBackup with the DIR file's date and time. A step that fails writes "File Not
// found" to the console: BackUpDirFile then gives nothing, FinishDirBackup non-zero, and no
// part of a copy ever lies under the backup's name. The DIR file is never changed. A backup
// whose name is another DIR file of the run is neither deleted nor begun: *onto_dir_file is
// set, and nothing is written to the console.
std::unique_ptr<FileCopy> BackUpDirFile(DosFs& fs, Console& console, std::string_view dir_file_path,
                                        const HostStat& opened, std::string* backup_path,
                                        bool* onto_dir_file);
int FinishDirBackup(DosFs& fs, Console& console, FileCopy& backup);
