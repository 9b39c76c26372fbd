/*
 * Copies a file's first 455 bytes into a fixed array and decodes colour offsets, little-endian
 * words and blank-padded texts from it on demand, so the bytes themselves stay as read.
 */
#include "base/config_record.h"

#include <cstring>

#include "dos/dos_fs.h"
#include "dos/text_trim.h"
#include "host/unforeseen_error.h"

size_t ConfigRecord::ColourOffset(int slot) {
  if (slot >= 1 && slot <= 8) return config_field::kColourPairs + 4 * (slot - 1);
  // Slot 13 follows slot 8 directly, as 395 + 4 * 8 = 427, and slot 19 ends at byte 454, the
  // record's last. Pass only a slot the record holds: 9 would give 411, the pair of slot 5.
  return 427 + 4 * (slot - 13);
}

uint16_t ConfigRecord::Word(size_t offset) const {
  return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

void ConfigRecord::SetWord(size_t offset, uint16_t value) {
  bytes[offset] = static_cast<uint8_t>(value & 0xFF);
  bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

std::string ConfigRecord::Trimmed(size_t offset, size_t width) const {
  return std::string(WithoutTrailingBlanks(
      std::string_view(reinterpret_cast<const char*>(bytes.data()) + offset, width)));
}

ConfigRecord ConfigRecordFromBytes(std::string_view bytes) {
  ConfigRecord record;
  std::memcpy(record.bytes.data(), bytes.data(),
              bytes.size() < kConfigRecordSize ? bytes.size() : kConfigRecordSize);
  return record;
}

ConfigRecord ReadConfigRecord(DosFs& fs, std::string_view file_name) {
  std::unique_ptr<RandomFile> file = fs.OpenRandom(file_name, DosFs::Access::kRead);
  std::string bytes(kConfigRecordSize, '\0');
  const size_t got = file->ReadAt(0, bytes.data(), bytes.size());
  file->Close();
  if (got < kConfigRecordSize) throw UnforeseenError{kErrPastEnd, "configuration record"};
  return ConfigRecordFromBytes(bytes);
}
