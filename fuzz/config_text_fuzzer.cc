// The vorlacfg text form of VORLA.CNF on arbitrary bytes: a text is either refused with a
// line number and a message, or gives a record whose own text form reads back to the same
// 455 bytes. Any record (the input's bytes) also survives the round trip.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "vorlacfg/config_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ConfigTextError error;
  if (const std::optional<ConfigRecord> record = ParseConfigText(text, &error)) {
    ConfigTextError again_error;
    const std::optional<ConfigRecord> again =
        ParseConfigText(FormatConfigText(*record), &again_error);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(again->bytes == record->bytes);
  } else {
    FUZZ_CHECK(!error.message.empty());
    FUZZ_CHECK(error.message.find('\n') == std::string::npos);
    FUZZ_CHECK(error.line >= 0);
  }
  // The input as a record's bytes: show then make gives them back.
  if (size >= kConfigRecordSize) {
    const ConfigRecord record = ConfigRecordFromBytes(text);
    const std::optional<ConfigRecord> back = ParseConfigText(FormatConfigText(record), &error);
    FUZZ_CHECK(back.has_value());
    FUZZ_CHECK(back->bytes == record.bytes);
  }
  return 0;
}
