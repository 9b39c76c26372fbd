// Settings and counters shared by the header box tests.
#pragma once

#include <string>

#include "base/settings.h"
#include "dirfile/dir_counters.h"
#include "support/report_text.h"

// Settings with the banner, a listing folder and a different colour code in each of the
// header's eight slots, so that a code in the wrong place shows in the golden file.
inline Settings HeaderSettings(std::string bbs_name, bool title_switch) {
  Settings s;
  s.bbs_name = std::move(bbs_name);
  s.listing_folder = "C:\\BBS\\LIST\\";
  s.title_line = title_switch;
  s.banner = kProgramBanner;
  SetColourCodes(s, 1, {"1F", "1E", "0B", "4A", "2C", "19", "3D", "70"});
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
