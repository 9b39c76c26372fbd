// The configuration record and the settings built from it, on arbitrary bytes. The first
// byte picks the weekday of the run; the record is the rest, padded to its 455 bytes as the
// run's length check guarantees.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/settings.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int weekday = 1 + data[0] % 7;
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  if (bytes.size() < kConfigRecordSize) bytes.resize(kConfigRecordSize, ' ');

  const ConfigRecord record = ConfigRecordFromBytes(bytes);
  FUZZ_CHECK(
      std::string_view(reinterpret_cast<const char*>(record.bytes.data()), kConfigRecordSize) ==
      std::string_view(bytes).substr(0, kConfigRecordSize));
  Settings settings;
  settings.banner = kProgramBanner;
  BuildSettings(record, weekday, &settings);

  FUZZ_CHECK(!settings.build_listings || settings.all_files_enabled);
  FUZZ_CHECK(settings.all_files_day >= 0 && settings.all_files_day <= 9);
  FUZZ_CHECK(!settings.run_log.empty());
  if (settings.bulletin_file.empty()) FUZZ_CHECK(!settings.write_bulletin);
  FUZZ_CHECK(settings.banner == kProgramBanner);
  for (const std::string* text :
       {&settings.bbs_name, &settings.listing_folder, &settings.bulletin_file, &settings.run_log,
        &settings.host_folder, &settings.stats_folder}) {
    FUZZ_CHECK(text->size() <= 40);
    FUZZ_CHECK(text->empty() || text->back() != ' ');
  }
  for (const int k : kColourSlots) {
    const std::string code = settings.ColourCode(k);
    FUZZ_CHECK(code.size() >= 4 && code.size() <= 10 && code.substr(0, 2) == "@X");
    const size_t offset = ConfigRecord::ColourOffset(k);
    FUZZ_CHECK(code == "@X" + HexText(record.Word(offset + 2)) + HexText(record.Word(offset)));
  }
  return 0;
}
