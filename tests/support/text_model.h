// A plain model of the text-line rules that tests and fuzz targets compare the real readers with: a
// line ends at CR LF, a lone LF or a lone CR, and a byte 26 ends the text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline std::vector<std::string> ModelLines(std::string_view text, uint64_t* consumed = nullptr) {
  const size_t end = text.find('\x1a');
  if (end != std::string_view::npos) text = text.substr(0, end);
  if (consumed != nullptr) *consumed = text.size();
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(text[i]);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}
