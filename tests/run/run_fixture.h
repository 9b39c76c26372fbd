// What the run-control tests share: a configuration record builder and a display that
// records the run's message lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/settings.h"
#include "screen/console.h"
#include "support/displays.h"

// A 455-byte configuration record: blank text fields, the switches given, colours 0.
struct ConfigBytes {
  std::string bbs_name = "Test BBS";
  std::string run_log;      // blank: VORLA.LOG
  std::string host_folder;  // blank: the current directory
  std::string listing_folder;
  std::string bulletin_file;
  // Switches are stored as the raw character, so a test can also give values that do not switch
  // anything on, such as 'y'.
  char bulletin = 'N', dir_summary = 'N', title = 'N', recent = 'N', private_uploads = 'N';
  char allfiles_enabled = 'N', clean_up = 'N', allfiles_day = ' ';

  std::string Bytes() const {
    ConfigRecord record;
    // Blanks go in first, so a text shorter than its field needs no padding of its own.
    record.bytes.fill(' ');
    namespace f = config_field;
    // Stops at the field width, so a text that is too long is cut and cannot run into the next
    // field.
    auto put = [&](size_t offset, size_t width, const std::string& text) {
      for (size_t i = 0; i < width && i < text.size(); ++i) {
        record.bytes[offset + i] = static_cast<uint8_t>(text[i]);
      }
    };
    put(f::kBbsName, f::kBbsNameWidth, bbs_name);
    put(f::kRunLog, f::kRunLogWidth, run_log);
    put(f::kHostFolder, f::kHostFolderWidth, host_folder);
    put(f::kListingFolder, f::kListingFolderWidth, listing_folder);
    put(f::kBulletinFile, f::kBulletinFileWidth, bulletin_file);
    record.bytes[f::kBulletinSwitch] = static_cast<uint8_t>(bulletin);
    record.bytes[f::kDirSummarySwitch] = static_cast<uint8_t>(dir_summary);
    record.bytes[f::kTitleSwitch] = static_cast<uint8_t>(title);
    record.bytes[f::kRecentUploadsSwitch] = static_cast<uint8_t>(recent);
    record.bytes[f::kPrivateUploadsSwitch] = static_cast<uint8_t>(private_uploads);
    record.bytes[f::kAllFilesEnabled] = static_cast<uint8_t>(allfiles_enabled);
    record.bytes[f::kCleanUpSwitch] = static_cast<uint8_t>(clean_up);
    record.bytes[f::kAllFilesDay] = static_cast<uint8_t>(allfiles_day);
    // Each slot holds two words, two bytes apart. Both must be set, as the blank fill would leave
    // 0x2020, or 8224, in them.
    for (int slot : kColourSlots) {
      record.SetWord(ConfigRecord::ColourOffset(slot), 15);
      record.SetWord(ConfigRecord::ColourOffset(slot) + 2, 1);
    }
    // The length is passed explicitly, since the small colour words contain zero bytes that would
    // otherwise end the string early.
    return std::string(reinterpret_cast<const char*>(record.bytes.data()), record.bytes.size());
  }
};
