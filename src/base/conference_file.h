// The host's conference file CNAMES.@@@: a 16-bit record length, then one record per
// conference (record 0 the main board). The run reads 515 bytes of each record.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "dos/dos_fs.h"

inline constexpr size_t kConferenceRecordSize = 515;  // bytes read of each record

// Field offsets and widths in a conference record (stored on disk; do not change).
namespace conf_field {
inline constexpr size_t kName = 0, kNameWidth = 14;
inline constexpr size_t kUploadDir = 156, kUploadDirWidth = 29;
inline constexpr size_t kPrivateDir = 212, kPrivateDirWidth = 29;
inline constexpr size_t kDirMenu = 453, kDirMenuWidth = 29;
inline constexpr size_t kDirList = 482, kDirListWidth = 33;
}  // namespace conf_field

struct ConferenceRecord {
  std::array<char, kConferenceRecordSize> bytes{};
  std::string Field(size_t offset, size_t width) const {
    return std::string(bytes.data() + offset, width);
  }
};

// Removes every trailing blank and NUL byte.
std::string TrimTrailing(std::string_view text);

// Reads record `conf_index` - 1 (offset 2 + (conf_index - 1) * record_length). Returns false
// when the record cannot be read in full (past the end of the file, or a record length of
// zero or less); the record is then all blanks.
bool ReadConferenceRecord(RandomFile& file, int conf_index, int record_length,
                          ConferenceRecord* record);
