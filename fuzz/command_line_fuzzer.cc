// The DOS command tail on arbitrary bytes: the switches, the chosen file names, FindField
// with any delimiter and field number, and the help check.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "run/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view tail(reinterpret_cast<const char*>(data), size);

  const CommandLine line = ParseCommandLine(tail);
  FUZZ_CHECK(line.ConfigNumber >= 0 && line.ConfigNumber <= 99);
  if (line.ConfigNumber == 0) {
    FUZZ_CHECK(line.ConfigFileName == "VORLA.CNF");
    FUZZ_CHECK(line.SelectionFileName == "CONF.VRL");
  } else {
    const std::string number = std::to_string(line.ConfigNumber);
    FUZZ_CHECK(line.ConfigFileName == "VORLA" + number + ".CNF");
    FUZZ_CHECK(line.SelectionFileName == "CONF" + number + ".VRL");
  }

  // The first two bytes choose the delimiter and the field number; the rest is the text.
  if (size >= 2) {
    const std::string_view delimiter = tail.substr(0, 1);
    const int n = data[1];
    const std::string_view text = tail.substr(2);
    int start = -7;
    int length = -7;
    FindField(text, delimiter, n, &start, &length);
    FUZZ_CHECK(length >= 0);
    FUZZ_CHECK(start >= 1 && static_cast<size_t>(start) <= text.size() + 1);
    FUZZ_CHECK(static_cast<size_t>(start - 1 + length) <= text.size());
    const std::string_view field =
        text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(length));
    FUZZ_CHECK(field.find(delimiter[0]) == std::string_view::npos);
    int unchanged = 42;
    FindField(text, std::string_view(), n, &unchanged, &length);
    FUZZ_CHECK(length == -1 && unchanged == 42);
  }

  if (const auto help = HelpText(tail)) FUZZ_CHECK(!help->empty());
  return 0;
}
