// Settings for the report tests: a BBS name, the listing folder, the switches and distinct
// colour codes for slots 13-19.
#pragma once

#include "run/config_record.h"
#include "support/report_text.h"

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
  SetColourCodes(s, 13, {"1F", "1E", "1B", "1A", "1C", "0B", "0E"});
  return s;
}
