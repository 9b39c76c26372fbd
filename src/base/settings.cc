/*
 * Turns the bytes of a configuration record into a Settings object in one pass. The bulletin
 * switch is judged after its file name is read, and the listing decision after the ALLFILES day is
 * decoded, since each needs the earlier value. Colour words become hexadecimal digits through
 * HexText.
 */
#include "base/settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>

std::string HexText(unsigned value) {
  // Eight digits hold the largest 32-bit value, FFFFFFFF; no terminator is needed because the end
  // is tracked.
  char digits[8];
  const auto end = std::to_chars(digits, digits + sizeof digits, value, 16).ptr;
  std::transform(digits, end, digits, [](char c) { return static_cast<char>(std::toupper(c)); });
  return std::string(digits, end);
}

void BuildSettings(const ConfigRecord& record, int run_weekday, Settings* s) {
  namespace f = config_field;
  auto is = [&record](size_t offset, char c) {
    return record.bytes[offset] == static_cast<uint8_t>(c);
  };
  s->bbs_name = record.Trimmed(f::kBbsName, f::kBbsNameWidth);
  s->listing_folder = record.Trimmed(f::kListingFolder, f::kListingFolderWidth);
  s->bulletin_file = record.Trimmed(f::kBulletinFile, f::kBulletinFileWidth);
  s->write_bulletin = is(f::kBulletinSwitch, 'Y') && !s->bulletin_file.empty();
  s->write_dir_menus = is(f::kDirSummarySwitch, 'Y');
  s->title_line = is(f::kTitleSwitch, 'Y');
  s->recent_uploads = !is(f::kRecentUploadsSwitch, 'N');
  s->private_uploads = !is(f::kPrivateUploadsSwitch, 'N');
  s->remove_backups = is(f::kCleanUpSwitch, 'N');
  s->run_log = record.Trimmed(f::kRunLog, f::kRunLogWidth);
  if (s->run_log.empty()) s->run_log = "VORLA.LOG";
  s->host_folder = record.Trimmed(f::kHostFolder, f::kHostFolderWidth);
  s->stats_folder = record.Trimmed(f::kStatsFolder, f::kStatsFolderWidth);

  // The ALLFILES day: 1-7 = Sunday-Saturday, 8 = every day; any other byte never matches.
  const uint8_t day = record.bytes[f::kAllFilesDay];
  // The digits 0 and 9 are kept but match neither a weekday from 1 to 7 nor the 8.
  s->all_files_day = (day >= '0' && day <= '9') ? day - '0' : 0;
  s->all_files_enabled = is(f::kAllFilesEnabled, 'Y');
  s->build_listings =
      s->all_files_enabled && (s->all_files_day == run_weekday || s->all_files_day == 8);

  for (int slot : kColourSlots) {
    const size_t offset = ConfigRecord::ColourOffset(slot);
    // The background digit comes from the second word: words 14 and 1 give "1E", so ColourCode
    // returns "@X1E".
    s->colour_digits[slot] = HexText(record.Word(offset + 2)) + HexText(record.Word(offset));
  }
}
