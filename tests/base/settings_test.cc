/*
 * Checks how BuildSettings turns the raw bytes of a configuration record into the Settings a run
 * works with. Each test starts from BlankRecord, sets the bytes it cares about and compares the
 * resulting entries. The weekday is passed in because the listing switch depends on it; texts,
 * one-letter switches and colour words each follow a rule of their own.
 */
#include "base/settings.h"

#include <gtest/gtest.h>

namespace {

// A record of blanks with zeroed colour words. Left as blanks, each word would read as 0x2020 and
// show up in the colour codes.
ConfigRecord BlankRecord() {
  ConfigRecord record;
  record.bytes.fill(' ');
  for (int slot : kColourSlots) {
    record.SetWord(ConfigRecord::ColourOffset(slot), 0);
    record.SetWord(ConfigRecord::ColourOffset(slot) + 2, 0);
  }
  return record;
}

// The ALLFILES switch of a run: on when enabled and the day is the run's weekday, or 8.
TEST(BuildSettingsTest, AllFilesDayRule) {
  struct Case {
    char enabled, day;
    int weekday;
    bool expected;
  };
  // Day '8' matches on weekdays 1, 4 and 7 alike, '1' on day 1 but not on day 2. '9', '0', a blank
  // and 'A' match nothing, and a lower-case 'y' does not enable the switch.
  const Case kCases[] = {
      {'Y', '8', 1, true},  {'Y', '8', 4, true},  {'Y', '8', 7, true},  {'Y', '1', 1, true},
      {'Y', '1', 2, false}, {'Y', '7', 7, true},  {'Y', '9', 1, false}, {'Y', '0', 1, false},
      {'Y', ' ', 1, false}, {'Y', 'A', 1, false}, {'y', '8', 1, false}, {'N', '8', 1, false},
      {'N', '1', 1, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message()
                 << "enabled '" << c.enabled << "' day '" << c.day << "' weekday " << c.weekday);
    ConfigRecord record = BlankRecord();
    record.bytes[config_field::kAllFilesEnabled] = static_cast<uint8_t>(c.enabled);
    record.bytes[config_field::kAllFilesDay] = static_cast<uint8_t>(c.day);
    Settings settings;
    BuildSettings(record, c.weekday, &settings);
    EXPECT_EQ(c.expected, settings.build_listings);
  }
}

TEST(BuildSettingsTest, DefaultsForBlankFields) {
  ConfigRecord record = BlankRecord();
  // The switch is on, so it is the blank file name alone that keeps the bulletin off below.
  record.bytes[config_field::kBulletinSwitch] = 'Y';
  Settings settings;
  BuildSettings(record, 1, &settings);
  EXPECT_EQ("VORLA.LOG", settings.run_log);
  EXPECT_FALSE(settings.write_bulletin);  // no bulletin without a bulletin file name
  EXPECT_EQ("", settings.host_folder);
  EXPECT_EQ(0, settings.all_files_day);
}

// Only the exact upper-case letter counts: "Y" switches are off for anything else, "N"
// switches are on for anything else.
TEST(BuildSettingsTest, SwitchesCountOnlyTheExactLetter) {
  struct Case {
    size_t offset;
    bool Settings::*field;
    bool on_for_y, on_for_n, on_for_other;
  };
  namespace f = config_field;
  // The three flags are the results for 'Y', for 'N' and for other bytes. The two upload switches
  // are on unless 'N' is given, and remove_backups is inverted: it takes an 'N' in the clean-up
  // switch to turn it on.
  const Case kCases[] = {
      {f::kBulletinSwitch, &Settings::write_bulletin, true, false, false},
      {f::kDirSummarySwitch, &Settings::write_dir_menus, true, false, false},
      {f::kTitleSwitch, &Settings::title_line, true, false, false},
      {f::kRecentUploadsSwitch, &Settings::recent_uploads, true, false, true},
      {f::kPrivateUploadsSwitch, &Settings::private_uploads, true, false, true},
      {f::kCleanUpSwitch, &Settings::remove_backups, false, true, false},
  };
  for (const Case& c : kCases) {
    for (const char byte : {'Y', 'N', 'y', 'n', ' ', '\0', '1'}) {
      SCOPED_TRACE(testing::Message() << "offset " << c.offset << " byte " << int(byte));
      ConfigRecord record = BlankRecord();
      // Without a bulletin file name write_bulletin would stay off even for 'Y', and the first
      // case would fail.
      record.bytes[f::kBulletinFile] = 'B';
      record.bytes[c.offset] = static_cast<uint8_t>(byte);
      Settings settings;
      BuildSettings(record, 1, &settings);
      const bool expected = byte == 'Y' ? c.on_for_y : byte == 'N' ? c.on_for_n : c.on_for_other;
      EXPECT_EQ(expected, settings.*c.field);
    }
  }
}

// Every field lands in its own entry: full-width texts are used whole, only blanks are
// trimmed (a NUL stays), and the colour words give background-first slot codes.
TEST(BuildSettingsTest, FieldsGoToTheirEntries) {
  ConfigRecord record = BlankRecord();
  auto put = [&](size_t offset, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i)
      record.bytes[offset + i] = static_cast<uint8_t>(text[i]);
  };
  const std::string full_name(40, 'N');
  put(config_field::kBbsName, full_name);
  put(config_field::kReserved1, "RESERV");
  put(config_field::kRunLog, "LOGS\\RUN.LOG");
  put(config_field::kHostFolder, " C:\\PCB\\");
  // The explicit length keeps the backslash behind the NUL, where a plain literal would end early.
  put(config_field::kStatsFolder, std::string("STATS\0\\", 7));
  put(config_field::kListingFolder, "C:\\LIST\\");
  put(config_field::kBulletinFile, "BULL.TXT");
  // The first byte alone is an exact 'Y'. The upload switches still come out on, because it takes
  // an 'N' to turn them off.
  put(config_field::kBulletinSwitch, "YabcdeZ7");  // through the ALLFILES day
  record.SetWord(ConfigRecord::ColourOffset(1), 15);
  record.SetWord(ConfigRecord::ColourOffset(1) + 2, 1);
  record.SetWord(ConfigRecord::ColourOffset(8), 10);
  record.SetWord(ConfigRecord::ColourOffset(13), 31);
  record.SetWord(ConfigRecord::ColourOffset(19) + 2, 0xFFFF);
  Settings settings;
  // Set beforehand to show that BuildSettings leaves this entry as it is.
  settings.banner = " banner ";
  BuildSettings(record, 7, &settings);

  EXPECT_EQ(full_name, settings.bbs_name);
  EXPECT_EQ("C:\\LIST\\", settings.listing_folder);
  EXPECT_TRUE(settings.write_bulletin);
  EXPECT_EQ("BULL.TXT", settings.bulletin_file);
  EXPECT_FALSE(settings.write_dir_menus);    // "a"
  EXPECT_FALSE(settings.title_line);         // "b"
  EXPECT_TRUE(settings.recent_uploads);      // "c"
  EXPECT_TRUE(settings.private_uploads);     // "d"
  EXPECT_FALSE(settings.all_files_enabled);  // "Z"
  EXPECT_FALSE(settings.build_listings);
  EXPECT_FALSE(settings.remove_backups);  // "7"
  EXPECT_EQ("LOGS\\RUN.LOG", settings.run_log);
  EXPECT_EQ(" C:\\PCB\\", settings.host_folder);
  EXPECT_EQ(std::string("STATS\0\\", 7), settings.stats_folder);
  EXPECT_EQ(0, settings.all_files_day);
  EXPECT_EQ(" banner ", settings.banner);

  // Background and foreground are printed in hexadecimal, one after the other: 1 and 15 give 1F. A
  // word above 15 is not cut to one digit, so foreground 31 gives 0 and then 1F, and background
  // 0xFFFF gives FFFF and then 0.
  EXPECT_EQ("@X1F", settings.ColourCode(1));
  EXPECT_EQ("@X0A", settings.ColourCode(8));
  EXPECT_EQ("@X01F", settings.ColourCode(13));
  EXPECT_EQ("@XFFFF0", settings.ColourCode(19));
  EXPECT_EQ("@X00", settings.ColourCode(2));
  for (int k : {0, 9, 12}) EXPECT_EQ("@X", settings.ColourCode(k)) << k;
}

}  // namespace
