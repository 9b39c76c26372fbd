// The pass over one directory: its header path and folder, the status-screen fields,
// whether it was already listed in this run and whether its counts come from the
// statistics file, then the count, the header file, the listing index line, the listing
// section, the summary line and the conference totals.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "conference/run_state.h"
#include "screen/console.h"

// The folder "VORLA" beside a DIR file and the header file in it: C:\BBS\DIR7 gives
// C:\BBS\VORLA and C:\BBS\VORLA\DIR7.VRL; DIR7 gives VORLA and VORLA\DIR7.VRL. The path ends at its
// first NUL, as the file layer reads it.
struct HeaderLocation {
  std::string folder;
  std::string header_path;
};
HeaderLocation HeaderLocationOf(std::string_view dir_file_path);

// Sets HeaderPath from DirFilePath and creates the header folder when it is missing; when
// that fails, "Subdirectory could not be created" goes to the status line and the pass goes
// on (writing the header file then fails).
void MakeHeaderPath(RunState& run);

// Notes that this run has written the header file at HeaderPath: `written` is its identity
// (device, inode), looked up when not given.
void RememberHeaderWritten(RunState& run, std::optional<HostStat> written = std::nullopt);

// ListingState 2 when this run has already written the directory's header file (the same
// file, however its path is spelled or whatever linked folder leads to it), else 1.
// `header` is the header file's status when it was looked at already.
void CheckListingState(RunState& run, const HostStat* header = nullptr);

// The directory's fields on the status screen, the DIR path padded to its field (30 columns,
// 33 for the upload directories 1000 and 1001); the colours end at 7 on 0.
void ShowDirectoryProgress(Console& console, std::string_view config_file_name,
                           std::string_view conf_name_field, std::string_view dir_file_path,
                           int dir_number, std::string_view dir_description,
                           std::string_view header_path);

// Called with ListingState 1 and CountSource 0 for each directory of a conference. The
// maintained form of a DIR file it rewrites is left in pending_rewrite, to be put in place
// by SettlePendingRewrite.
void DirectoryPass(RunState& run);

// Puts the pending maintained form, if any, in place: the DIR file is replaced unless the
// host changed it meanwhile, what kept it as it stands goes to the run log, and its backup
// goes when the clean-up switch says so. Called once the next directory's DIR file has been
// read, before anything else reads the same DIR file, before each run-log entry (so that the
// entries keep their order), and at the conference's end, before its folders are synced.
void SettlePendingRewrite(RunState& run);

// The run-log entry of a DIR file (DirFilePath) that the run found without data (as
// `presence` tells): "Unable to Find" for one missing or empty, "Unable to Read" for one
// there that may not be opened, "Not A Plain File" for a folder or device under its name.
void LogNoDirFile(RunState& run, FilePresence presence);

// At the run's end: puts in place the rewrites of DIR files that writers held, as each
// writer lets go, within the run's one wait for writers; those still held then are left
// as they stand ("**** Held Open, Not Rewritten").
void SettleWaitingRewrites(RunState& run);
