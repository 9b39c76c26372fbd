// Settings and counters for the tests of what the run writes.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "base/settings.h"
#include "dirfile/dir_counters.h"
#include "support/report_text.h"

// Settings for the report tests: a BBS name, the listing folder, the switches and distinct
// colour codes for slots 13-19.
inline Settings ReportSettings() {
  Settings s;
  s.bbs_name = "The Night Owl BBS";
  s.listing_folder = "C:\\BBS\\HDR";
  s.write_bulletin = true;
  s.bulletin_file = "C:\\BBS\\BLT1";
  s.write_dir_menus = true;
  s.build_listings = true;
  s.remove_backups = false;
  s.banner = kProgramBanner;
  SetColourCodes(s, 13, {"1F", "1E", "1B", "1A", "1C", "0B", "0E"});
  return s;
}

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
