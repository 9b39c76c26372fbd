// Settings for the report tests: a BBS name, the listing folder, the switches and distinct
// colour codes for slots 13-19.
#pragma once

#include "base/settings.h"
#include "support/report_text.h"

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
