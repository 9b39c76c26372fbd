#include "run/config_record.h"

#include <gtest/gtest.h>

namespace {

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
  record.bytes[config_field::kBulletinSwitch] = 'Y';
  Settings settings;
  BuildSettings(record, 1, &settings);
  EXPECT_EQ("VORLA.LOG", settings.A[14]);
  EXPECT_EQ("N", settings.A[5]);  // no bulletin without a bulletin file name
  EXPECT_EQ("", settings.A[15]);
  EXPECT_EQ("", settings.A[17]);
}

}  // namespace
