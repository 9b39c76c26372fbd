// The operator's configuration record: the first 455 bytes of VORLA.CNF, kept as read.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr size_t kConfigRecordSize = 455;  // stored on disk; do not change

// Byte offsets and widths of the record's fields (stored on disk; do not change).
namespace config_field {
inline constexpr size_t kBbsName = 0, kBbsNameWidth = 40;
inline constexpr size_t kReserved1 = 40, kReserved1Width = 6;   // not read
inline constexpr size_t kReserved2 = 46, kReserved2Width = 20;  // not read
inline constexpr size_t kRunLog = 66, kRunLogWidth = 40;
inline constexpr size_t kHostFolder = 106, kHostFolderWidth = 40;
inline constexpr size_t kStatsFolder = 146, kStatsFolderWidth = 40;
inline constexpr size_t kListingFolder = 186, kListingFolderWidth = 40;
inline constexpr size_t kBulletinFile = 226, kBulletinFileWidth = 40;
inline constexpr size_t kUnread = 266, kUnreadWidth = 120;  // not read
inline constexpr size_t kBulletinSwitch = 386;
inline constexpr size_t kDirSummarySwitch = 387;
inline constexpr size_t kTitleSwitch = 388;
inline constexpr size_t kRecentUploadsSwitch = 389;
inline constexpr size_t kPrivateUploadsSwitch = 390;
inline constexpr size_t kUnusedSwitch = 391;
inline constexpr size_t kAllFilesEnabled = 392;
inline constexpr size_t kCleanUpSwitch = 393;
inline constexpr size_t kAllFilesDay = 394;
inline constexpr size_t kColourPairs = 395;  // 15 pairs of 16-bit little-endian words
}  // namespace config_field

// Colour slots that the record holds: 1-8 and 13-19.
inline constexpr std::array<int, 15> kColourSlots = {1,  2,  3,  4,  5,  6,  7, 8,
                                                     13, 14, 15, 16, 17, 18, 19};

struct ConfigRecord {
  std::array<uint8_t, kConfigRecordSize> bytes{};

  // Offset of the first (foreground) word of colour slot k; the background word follows.
  static size_t ColourOffset(int slot);
  uint16_t Word(size_t offset) const;
  void SetWord(size_t offset, uint16_t value);
  // The field's text with trailing blanks (code 32 only) removed.
  std::string Trimmed(size_t offset, size_t width) const;
};

// Builds a record from the first 455 bytes of `bytes` (the caller checked the length).
ConfigRecord ConfigRecordFromBytes(std::string_view bytes);

class DosFs;
// Reads the record from the first 455 bytes of the file (the caller checked that it holds
// them). A failure throws UnforeseenError.
ConfigRecord ReadConfigRecord(DosFs& fs, std::string_view file_name);
