// The configuration record and the settings built from it, on arbitrary bytes. The first
// byte picks the weekday of the run; the record is the rest, padded to its 455 bytes as the
// run's length check guarantees.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "run/config_record.h"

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
  settings.A[18] = kProgramBanner;
  BuildSettings(record, weekday, &settings);

  FUZZ_CHECK(settings.A[12] == "Y" || settings.A[12] == "N");
  FUZZ_CHECK(!settings.A[14].empty());
  if (settings.A[6].empty()) FUZZ_CHECK(settings.A[5] == "N");
  FUZZ_CHECK(settings.A[18] == kProgramBanner);
  for (const int k : {5, 7, 8, 9, 10, 11, 13, 17}) FUZZ_CHECK(settings.A[k].size() <= 1);
  for (const int k : {1, 3, 6, 14, 15, 16}) {
    FUZZ_CHECK(settings.A[k].size() <= 40);
    FUZZ_CHECK(settings.A[k].empty() || settings.A[k].back() != ' ');
  }
  for (const int k : kColourSlots) {
    const std::string code = settings.ColourCode(k);
    FUZZ_CHECK(code.size() >= 4 && code.size() <= 10 && code.substr(0, 2) == "@X");
    const size_t offset = ConfigRecord::ColourOffset(k);
    FUZZ_CHECK(settings.B[k] == HexText(record.Word(offset)));
    FUZZ_CHECK(settings.C[k] == HexText(record.Word(offset + 2)));
  }
  return 0;
}
