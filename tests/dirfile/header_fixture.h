// Settings and counters shared by the header box tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dirfile/dir_counters.h"
#include "run/config_record.h"

// Settings with the banner, a listing folder and a different colour code in each of the
// header's eight slots, so that a code in the wrong place shows in the golden file.
inline Settings HeaderSettings(std::string bbs_name, bool title_switch) {
  Settings s;
  s.A[1] = std::move(bbs_name);
  s.A[3] = "C:\\BBS\\LIST\\";
  s.A[8] = title_switch ? "Y" : "N";
  s.A[18] = kProgramBanner;
  const char* kBackground[] = {"", "1", "1", "0", "4", "2", "1", "3", "7"};
  const char* kForeground[] = {"", "F", "E", "B", "A", "C", "9", "D", "0"};
  for (int slot = 1; slot <= 8; ++slot) {
    s.C[slot] = kBackground[slot];
    s.B[slot] = kForeground[slot];
  }
  return s;
}

inline DirCounters Counters(int64_t files_on, int64_t files_off, int64_t files_del,
                            int64_t bytes_on, int64_t bytes_off, int64_t bytes_del) {
  DirCounters c;
  c.DirFiles[kSlotOnline] = files_on;
  c.DirFiles[kSlotOffLine] = files_off;
  c.DirFiles[kSlotDeleted] = files_del;
  c.DirBytes[kSlotOnline] = bytes_on;
  c.DirBytes[kSlotOffLine] = bytes_off;
  c.DirBytes[kSlotDeleted] = bytes_del;
  return c;
}

// The text without its host colour codes ("@X" and two hexadecimal digits).
inline std::string WithoutColourCodes(std::string_view text) {
  auto hex = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
  };
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i, 2) == "@X" && i + 3 < text.size() && hex(text[i + 2]) && hex(text[i + 3])) {
      i += 3;
      continue;
    }
    out.push_back(text[i]);
  }
  return out;
}

// Splits at CR LF; every line must end with it (the last element is what follows the last
// CR LF, empty for a well-formed file).
inline std::vector<std::string> CrLfLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t begin = 0;
  for (size_t at; (at = text.find("\r\n", begin)) != std::string_view::npos; begin = at + 2) {
    lines.emplace_back(text.substr(begin, at - begin));
  }
  lines.emplace_back(text.substr(begin));
  return lines;
}
