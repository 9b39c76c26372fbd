// The pass over one selected conference: its directories, upload directories, totals,
// log entries and listing files.
#pragma once

#include <string>
#include <string_view>

#include "conference/run_state.h"
#include "host/byte_sink.h"

void ConferencePass(RunState& run);

// What the pass reads of a conference before its directories, and of each directory.
inline constexpr int kRecentUploads = 1000;
inline constexpr int kPrivateUploads = 1001;
// The directories of a directory list (records of 96 bytes), at most 999.
int DirListCount(RandomFile& dir_list);
struct DirListEntry {
  std::string dir_file_path;    // 30 bytes as stored, less their trailing blanks
  std::string dir_description;  // 34 bytes as stored
};
// Record `dir_number` (from 1); blanks where the file ends.
DirListEntry ReadDirListEntry(RandomFile& dir_list, int dir_number);

// Makes the file layer protect every DIR file that the directory list `dir_list` and the
// upload fields of `record` name (see DosFs::ProtectDirFile).
void ProtectDirFiles(DosFs& fs, RandomFile& dir_list, const ConferenceRecord& record);
// The same for every conference the selection file selects, before the first one is
// passed: no DIR file of the run is then the backup of another.
void ProtectRunDirFiles(RunState& run);
// The DIR file of the Recent Uploads (1000) or Private Uploads (1001) directory, as the
// file layer reads it (up to its first NUL, trailing blanks removed).
std::string UploadDirFilePath(const ConferenceRecord& record, int dir_number);

// The conference's heading in the bulletin.
void WriteConferenceHeading(ByteSink& bulletin, std::string_view conf_name);
