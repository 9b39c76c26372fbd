// Settings for the report tests: a BBS name, the listing folder, the switches and distinct
// colour codes for slots 13-19, and a helper that takes the colour codes out of a line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "run/config_record.h"

inline Settings ReportSettings() {
  Settings s;
  s.A[1] = "The Night Owl BBS";
  s.A[3] = "C:\\BBS\\HDR";
  s.A[5] = "Y";
  s.A[6] = "C:\\BBS\\BLT1";
  s.A[7] = "Y";
  s.A[12] = "Y";
  s.A[13] = "Y";
  s.A[18] = kProgramBanner;
  // Background digit (C) then foreground digit (B), as the host reads them.
  const char* kCodes[][2] = {{"1", "F"}, {"1", "E"}, {"1", "B"}, {"1", "A"},
                             {"1", "C"}, {"0", "B"}, {"0", "E"}};
  for (int k = 13; k <= 19; ++k) {
    s.C[k] = kCodes[k - 13][0];
    s.B[k] = kCodes[k - 13][1];
  }
  return s;
}

// The line without its "@X" colour codes (two characters follow each "@X").
inline std::string WithoutColourCodes(std::string_view line) {
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line.compare(i, 2, "@X") == 0 && i + 4 <= line.size()) {
      i += 3;
      continue;
    }
    out.push_back(line[i]);
  }
  return out;
}

// The text split at CR LF; a final CR LF ends the last line.
inline std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}
