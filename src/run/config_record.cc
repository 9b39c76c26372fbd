/*
 * Reads the fixed-size binary configuration record and turns it into the Settings of a run.
 * ReadConfigRecord fetches the bytes and BuildSettings copies the fields out through Trimmed,
 * OneChar and Word, at offsets from config_field and ColourOffset. The record itself is left
 * unchanged; defaults and derived switches are put only into Settings.
 */
#include "run/config_record.h"

#include <cstring>

#include "dos/dos_fs.h"
#include "dos/unforeseen_error.h"

// A slot takes four bytes, two words. Slot 3 begins 8 bytes after kColourPairs; slot 13 is at 427
// and slot 14 at 431.
size_t ConfigRecord::ColourOffset(int slot) {
  if (slot >= 1 && slot <= 8) return config_field::kColourPairs + 4 * (slot - 1);
  return 427 + 4 * (slot - 13);
}

// Low byte first: the bytes 0x34 0x12 read as 0x1234.
uint16_t ConfigRecord::Word(size_t offset) const {
  return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

void ConfigRecord::SetWord(size_t offset, uint16_t value) {
  bytes[offset] = static_cast<uint8_t>(value & 0xFF);
  bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

// Drops blanks at the end only; a field of nothing but blanks gives an empty string, which
// BuildSettings relies on for its defaults.
std::string ConfigRecord::Trimmed(size_t offset, size_t width) const {
  size_t n = width;
  while (n > 0 && bytes[offset + n - 1] == ' ') --n;
  return std::string(reinterpret_cast<const char*>(bytes.data()) + offset, n);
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
  // A short file is refused here, because ConfigRecordFromBytes would accept it and fill only the
  // front of the record.
  if (got < kConfigRecordSize) throw UnforeseenError{kErrPastEnd, "configuration record"};
  return ConfigRecordFromBytes(bytes);
}

std::string HexText(unsigned value) {
  static const char kDigits[] = "0123456789ABCDEF";
  // The loop below produces no digit for 0.
  if (value == 0) return "0";
  std::string text;
  while (value != 0) {
    text.insert(text.begin(), kDigits[value & 15]);
    value >>= 4;
  }
  return text;
}

// C comes before B: with C "1" and B "F" the code is "@X1F".
std::string Settings::ColourCode(int slot) const { return "@X" + C[slot] + B[slot]; }

namespace {

std::string OneChar(const ConfigRecord& record, size_t offset) {
  return std::string(1, static_cast<char>(record.bytes[offset]));
}

}  // namespace

void BuildSettings(const ConfigRecord& record, int run_weekday, Settings* s) {
  namespace f = config_field;
  s->A[1] = record.Trimmed(f::kBbsName, f::kBbsNameWidth);
  s->A[3] = record.Trimmed(f::kListingFolder, f::kListingFolderWidth);
  s->A[5] = OneChar(record, f::kBulletinSwitch);
  s->A[6] = record.Trimmed(f::kBulletinFile, f::kBulletinFileWidth);
  s->A[7] = OneChar(record, f::kDirSummarySwitch);
  s->A[8] = OneChar(record, f::kTitleSwitch);
  s->A[9] = OneChar(record, f::kRecentUploadsSwitch);
  s->A[10] = OneChar(record, f::kPrivateUploadsSwitch);
  s->A[11] = OneChar(record, f::kUnusedSwitch);
  s->A[13] = OneChar(record, f::kCleanUpSwitch);
  s->A[14] = record.Trimmed(f::kRunLog, f::kRunLogWidth);
  s->A[15] = record.Trimmed(f::kHostFolder, f::kHostFolderWidth);
  s->A[16] = record.Trimmed(f::kStatsFolder, f::kStatsFolderWidth);
  s->A[17] = record.Trimmed(f::kAllFilesDay, 1);

  // The ALLFILES day: "1".."7" = Sunday..Saturday, "8" = every day; anything else never.
  s->A[12] = "N";
  const std::string& day = s->A[17];
  // The size test covers a blank day, which Trimmed has made empty. Any non-digit counts as 0, and
  // 9 matches neither a weekday nor the 8 of every day.
  const int day_value = (day.size() == 1 && day[0] >= '0' && day[0] <= '9') ? day[0] - '0' : 0;
  if (record.bytes[f::kAllFilesEnabled] == 'Y' && (day_value == run_weekday || day_value == 8)) {
    s->A[12] = "Y";
  }

  for (int slot : kColourSlots) {
    const size_t offset = ConfigRecord::ColourOffset(slot);
    // The first word of a pair goes to B, the second to C.
    s->B[slot] = HexText(record.Word(offset));
    s->C[slot] = HexText(record.Word(offset + 2));
  }

  if (s->A[14].empty()) s->A[14] = "VORLA.LOG";
  // Without a file name the bulletin is switched off, whatever its switch in the record says.
  if (s->A[6].empty()) s->A[5] = "N";
}
