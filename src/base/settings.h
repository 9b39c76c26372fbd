// What the operator configured, decoded once from the configuration record into named,
// typed fields that the whole run reads. Each field names the settings slot it stands for.
#pragma once

#include <array>
#include <string>

#include "base/config_record.h"
#include "version.h"

inline constexpr char kProgramBanner[] = " VORLA v:" VORLA_VERSION " ";

struct Settings {
  std::string bbs_name;                 // A(1): shown centred in every box head
  std::string listing_folder;           // A(3): prefix of the listing pieces and display files
  bool write_bulletin = false;          // A(5) "Y", and a bulletin file is named
  std::string bulletin_file;            // A(6)
  bool write_dir_menus = false;         // A(7) "Y": directory-menu files and summary lines
  bool title_line = false;              // A(8) "Y": header files link the title file first
  bool recent_uploads = true;           // A(9): only "N" skips the Recent Uploads directories
  bool private_uploads = true;          // A(10): only "N" skips the Private Uploads directories
  bool build_listings = false;          // A(12): ALLFILES and the conference listings this run
  bool remove_backups = false;          // A(13) "N": a DIR file's backup goes once it is rewritten
  std::string run_log = "VORLA.LOG";    // A(14), this name when the field is blank
  std::string host_folder;              // A(15): where CNAMES.@@@ is
  std::string stats_folder;             // A(16): where the statistics files are
  bool all_files_enabled = false;       // byte 392 "Y": listings are built on the ALLFILES day
  int all_files_day = 0;                // A(17): 1-7 Sunday-Saturday, 8 every day, 0 a non-digit
  std::string banner = kProgramBanner;  // A(18)

  // "@X" + C(k) + B(k): the host's colour code of slot k, background digit first; "@X" for
  // a slot the record does not hold.
  std::string ColourCode(int slot) const { return "@X" + colour_digits[slot]; }
  std::array<std::string, 20> colour_digits;  // C(k) + B(k), slots 1-8 and 13-19
};

// Decodes every field but the banner from the record; `run_weekday` is 1 = Sunday ..
// 7 = Saturday and decides `build_listings`. Folder and file names lose their trailing
// blanks (code 32 only); switches count only as the exact upper-case letter.
void BuildSettings(const ConfigRecord& record, int run_weekday, Settings* settings);

// Upper-case hexadecimal text without leading zeros ("0" for zero).
std::string HexText(unsigned value);
