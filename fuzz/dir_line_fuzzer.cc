// DIR line functions on arbitrary bytes: every line of the input (split at LF) goes through
// the status, size and entry tests, which must agree with each other.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dirfile/dir_line.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (true) {
    const size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);

    const EntryStatus status = EntryStatusOf(line);
    const int slot = SlotOf(status);
    FUZZ_CHECK(slot >= 0 && slot <= 3);
    FUZZ_CHECK((slot == 0) == (status == EntryStatus::kNone));
    const double entry_size = EntrySizeOf(line);
    // A number too large to hold is no number: never infinite, never beyond a byte total.
    FUZZ_CHECK(std::isfinite(entry_size) && std::fabs(entry_size) < 9223372036854775808.0);
    // Only columns 15-21 are read: a line shorter than 15 characters has size 0.
    if (line.size() < 15) FUZZ_CHECK(entry_size == 0.0);
    // The size is the general reading of those columns, however it is found.
    double general = line.size() >= 15 ? NumericValue(line.substr(14, 7)) : 0.0;
    if (!(std::fabs(general) < 9223372036854775808.0)) general = 0.0;
    FUZZ_CHECK(entry_size == general);
    // A line shorter than 24 characters has no date column.
    if (line.size() < 24) FUZZ_CHECK(status == EntryStatus::kNone);

    if (IsCountedEntry(line)) {
      const auto first = static_cast<unsigned char>(line[0]);
      FUZZ_CHECK((first >= 48 && first <= 121) ||
                 std::string_view("!#$&'()-z{}~").find(static_cast<char>(first)) !=
                     std::string_view::npos);
      FUZZ_CHECK(status != EntryStatus::kNone);
      // Every counted entry can start the entry section, unless it is colour-led.
      FUZZ_CHECK(StartsEntrySection(line) || line.substr(0, 2) == "@X");
    }
    if (StartsEntrySection(line)) {
      FUZZ_CHECK(status != EntryStatus::kNone);
      FUZZ_CHECK(line[0] != '%');
      FUZZ_CHECK(line.substr(0, 2) != "@X");
      // A marker line never starts the entry section, whatever the header path.
      FUZZ_CHECK(!IsMarkerLine(line, line.substr(1)));
    }
    // The marker line round trip: the line made for a path is that path's marker line.
    FUZZ_CHECK(IsMarkerLine(MarkerLine(line), line));
    const double value = NumericValue(line);
    FUZZ_CHECK(std::isfinite(value));

    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return 0;
}
