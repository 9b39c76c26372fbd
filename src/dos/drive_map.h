// The drive map: which host folder each DOS drive letter stands for, read from the
// operator's VORLA.DRV ("C: /srv/bbs/c", one drive a line; blank lines and lines starting
// with ";" are ignored). A folder that is not absolute is taken from the current
// directory.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

struct DriveMap {
  std::array<std::optional<std::string>, 26> roots;  // index 0 = drive A
  // The drive's host folder (no trailing "/"), either letter case; nothing when unmapped.
  const std::optional<std::string>& Root(char letter) const;
};

struct DriveMapError {
  int line = 0;         // 1-based line number of the malformed line
  std::string message;  // what is wrong
};

inline constexpr char kDriveMapFileName[] = "VORLA.DRV";

// Parses the drive-map text. Returns nothing and fills *error for a malformed line.
std::optional<DriveMap> ParseDriveMap(std::string_view text, DriveMapError* error);
