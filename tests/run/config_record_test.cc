/*
 * Checks how BuildSettings turns the fixed-offset bytes of a configuration record into the
 * settings of a run. Each test starts from a blank record, writes the fields it cares about,
 * builds the settings for a given weekday and compares single entries. The texts and switches
 * arrive in A, while the colour words are read back as codes through ColourCode.
 */
#include "run/config_record.h"

#include <gtest/gtest.h>

namespace {

// Blank text fields hold spaces, but the colour fields are binary words: two spaces read as a word
// would be 0x2020, or 8224, so both words of each slot are set to 0.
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
    const char* expected;
  };
  // Day 8 matches every weekday, while 1 to 7 must equal the run's own. The enabling letter counts
  // only in upper case, and with N even day 8 stays off.
  const Case kCases[] = {
      {'Y', '8', 1, "Y"}, {'Y', '8', 4, "Y"}, {'Y', '8', 7, "Y"}, {'Y', '1', 1, "Y"},
      {'Y', '1', 2, "N"}, {'Y', '7', 7, "Y"}, {'Y', '9', 1, "N"}, {'Y', '0', 1, "N"},
      {'Y', ' ', 1, "N"}, {'Y', 'A', 1, "N"}, {'y', '8', 1, "N"}, {'N', '8', 1, "N"},
      {'N', '1', 1, "N"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message()
                 << "enabled '" << c.enabled << "' day '" << c.day << "' weekday " << c.weekday);
    ConfigRecord record = BlankRecord();
    record.bytes[config_field::kAllFilesEnabled] = static_cast<uint8_t>(c.enabled);
    record.bytes[config_field::kAllFilesDay] = static_cast<uint8_t>(c.day);
    Settings settings;
    BuildSettings(record, c.weekday, &settings);
    EXPECT_EQ(c.expected, settings.A[12]);
  }
}

TEST(BuildSettingsTest, DefaultsForBlankFields) {
  ConfigRecord record = BlankRecord();
  // The switch is on but the bulletin file name is blank, so the N expected below comes from the
  // missing name and not from the switch.
  record.bytes[config_field::kBulletinSwitch] = 'Y';
  Settings settings;
  BuildSettings(record, 1, &settings);
  EXPECT_EQ("VORLA.LOG", settings.A[14]);
  EXPECT_EQ("N", settings.A[5]);  // no bulletin without a bulletin file name
  EXPECT_EQ("", settings.A[15]);
  EXPECT_EQ("", settings.A[17]);
}

}  // namespace

namespace {

// Every field lands in its own entry: full-width texts are used whole, only blanks are
// trimmed (a NUL stays), and the colour words give background-first slot codes.
TEST(BuildSettingsTest, FieldsGoToTheirEntries) {
  ConfigRecord record = BlankRecord();
  auto put = [&](size_t offset, const std::string& text) {
    // Only the text's own bytes are written, with no terminator; the rest of the field keeps the
    // blanks of BlankRecord.
    for (size_t i = 0; i < text.size(); ++i)
      record.bytes[offset + i] = static_cast<uint8_t>(text[i]);
  };
  const std::string full_name(40, 'N');
  put(config_field::kBbsName, full_name);
  put(config_field::kReserved1, "RESERV");
  put(config_field::kRunLog, "LOGS\\RUN.LOG");
  put(config_field::kHostFolder, " C:\\PCB\\");
  // The explicit length 7 keeps the NUL and the backslash after it; a plain literal would end at
  // STATS.
  put(config_field::kStatsFolder, std::string("STATS\0\\", 7));
  put(config_field::kListingFolder, "C:\\LIST\\");
  put(config_field::kBulletinFile, "BULL.TXT");
  // One text fills eight neighbouring one-byte fields: Y is the bulletin switch, a to e go to
  // entries 7 to 11, Z lands on the ALLFILES switch and 7 on its day. Because Z is not Y, entry 12
  // becomes N although day 7 matches the weekday passed below.
  put(config_field::kBulletinSwitch, "YabcdeZ7");
  // Each slot has its foreground word first and its background word two bytes later. The code puts
  // the background in front in hexadecimal, without padding or clipping: 15 and 1 give 1F, 31 and
  // 0 give 01F, 0 and 0xFFFF give FFFF0.
  record.SetWord(ConfigRecord::ColourOffset(1), 15);
  record.SetWord(ConfigRecord::ColourOffset(1) + 2, 1);
  record.SetWord(ConfigRecord::ColourOffset(8), 10);
  record.SetWord(ConfigRecord::ColourOffset(13), 31);
  record.SetWord(ConfigRecord::ColourOffset(19) + 2, 0xFFFF);
  Settings settings;
  // Set before the call to show that BuildSettings leaves this entry as it finds it, blanks
  // included.
  settings.A[18] = " banner ";
  BuildSettings(record, 7, &settings);

  EXPECT_EQ(full_name, settings.A[1]);
  EXPECT_EQ("C:\\LIST\\", settings.A[3]);
  EXPECT_EQ("Y", settings.A[5]);
  EXPECT_EQ("BULL.TXT", settings.A[6]);
  EXPECT_EQ("a", settings.A[7]);
  EXPECT_EQ("b", settings.A[8]);
  EXPECT_EQ("c", settings.A[9]);
  EXPECT_EQ("d", settings.A[10]);
  EXPECT_EQ("e", settings.A[11]);
  EXPECT_EQ("N", settings.A[12]);  // byte 392 is "Z"
  EXPECT_EQ("7", settings.A[13]);
  EXPECT_EQ("LOGS\\RUN.LOG", settings.A[14]);
  EXPECT_EQ(" C:\\PCB\\", settings.A[15]);
  EXPECT_EQ(std::string("STATS\0\\", 7), settings.A[16]);
  EXPECT_EQ("", settings.A[17]);
  EXPECT_EQ(" banner ", settings.A[18]);
  for (int k : {0, 2, 4}) EXPECT_EQ("", settings.A[k]) << k;

  EXPECT_EQ("@X1F", settings.ColourCode(1));
  EXPECT_EQ("@X0A", settings.ColourCode(8));
  EXPECT_EQ("@X01F", settings.ColourCode(13));
  EXPECT_EQ("@XFFFF0", settings.ColourCode(19));
  EXPECT_EQ("@X00", settings.ColourCode(2));
  // These indexes are no colour slots, so their entries must stay empty.
  for (int k : {0, 9, 12, 20, 24}) {
    EXPECT_EQ("", settings.B[k]) << k;
    EXPECT_EQ("", settings.C[k]) << k;
  }
}

}  // namespace
