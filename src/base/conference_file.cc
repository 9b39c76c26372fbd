#include "base/conference_file.h"

#include <cstdint>

std::string TrimTrailing(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\0')) --end;
  return std::string(text.substr(0, end));
}

bool ReadConferenceRecord(RandomFile& file, int conf_index, int record_length,
                          ConferenceRecord* record) {
  record->bytes.fill(' ');
  // A record length of zero or less would read the header or the same bytes for every
  // conference; such a record counts as unreadable, like one beyond the end of the file.
  if (record_length <= 0 || conf_index < 1) return false;
  const uint64_t offset =
      2 + static_cast<uint64_t>(conf_index - 1) * static_cast<uint64_t>(record_length);
  ConferenceRecord read;
  if (file.ReadAt(offset, read.bytes.data(), kConferenceRecordSize) < kConferenceRecordSize) {
    return false;
  }
  *record = read;
  return true;
}
