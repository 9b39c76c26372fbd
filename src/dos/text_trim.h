// The end of a text in a fixed-width field: its trailing blanks (code 32 only) are not part
// of it.
#pragma once

#include <string_view>

inline std::string_view WithoutTrailingBlanks(std::string_view text) {
  const size_t last = text.find_last_not_of(' ');
  return text.substr(0, last == std::string_view::npos ? 0 : last + 1);
}
