// The per-conference statistics file: one 18-byte record per directory-list directory with
// the counts and byte sums its DIR file had when last counted, so that a later run can take
// them over for a DIR file that has not changed since its header file was written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/settings.h"
#include "conference/run_state.h"
#include "dirfile/dir_counters.h"
#include "dos/dos_fs.h"

// Record layout, all fields little-endian and signed (stored on disk; do not change).
// Within each group the order is online, off-line, deleted.
inline constexpr size_t kDirStatsRecordSize = 18;
namespace stats_field {
inline constexpr size_t kOnlineBytes = 0;    // 4 bytes, DirBytes slot 1
inline constexpr size_t kOffLineBytes = 4;   // 4 bytes, DirBytes slot 3
inline constexpr size_t kDeletedBytes = 8;   // 4 bytes, DirBytes slot 2
inline constexpr size_t kOnlineFiles = 12;   // 2 bytes, DirFiles slot 1
inline constexpr size_t kOffLineFiles = 14;  // 2 bytes, DirFiles slot 3
inline constexpr size_t kDeletedFiles = 16;  // 2 bytes, DirFiles slot 2
}  // namespace stats_field

// Directory-list directory n uses record n + 2 (records 1 and 2 belong to the upload
// directories, which never use the file): its byte offset.
uint64_t DirStatsOffset(int dir_number);

// The 18 bytes of slots 1-3. A file count above 32767 and a byte sum outside the 32-bit
// range are stored as -1, which a later run never takes over.
std::string EncodeDirStats(const DirCounters& counters);
// Sets slots 1-3 from a record. Returns false, leaving the counters as they are, when the
// record is shorter than 18 bytes or holds a negative field.
bool DecodeDirStats(std::string_view bytes, DirCounters* counters);

// Statistics folder (trailing blanks removed) + ConfIndex in decimal + ".DAT".
std::string StatsFileName(const Settings& settings, int conf_index);

// Sets StatsFileExisted (the file could be opened for reading) and opens the file as #12,
// created when missing.
void OpenStatsFile(RunState& run);

// Sets *count_source to 1 when the header file is newer than the DIR file (both present
// with data), to 0 when the DIR file is present but the header file is not newer, and
// leaves it as it is when the DIR file is missing or empty.
void CheckCountSource(DosFs& fs, std::string_view dir_file_path, std::string_view header_path,
                      int* count_source);
// The count source from the two files' stamps: 1 when both have data and the header file
// is newer, else 0.
int CountSourceOf(const DosFs::FileStamp& dir, const DosFs::FileStamp& header);

// count_source 0: stores slots 1-3 as the directory's record; returns true. count_source 1:
// loads them; returns false, counters untouched, when the record lies wholly or partly past
// the end of the file or holds a negative field, so that the caller counts the DIR file and
// stores it instead. Any other count_source does nothing and returns true.
bool TransferDirStats(RandomFile& file, int count_source, int dir_number, DirCounters* counters);
