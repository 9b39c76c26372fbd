// The directory header file: the coloured box the host shows above a DIR file's entries.
#pragma once

#include <optional>
#include <string_view>

#include "base/settings.h"
#include "dirfile/dir_counters.h"
#include "dos/dos_fs.h"
#include "host/byte_sink.h"
#include "host/clock.h"
#include "screen/console.h"

// The include file's name for a directory: listing folder + conference + "." + directory
// (or ".UPL" for 1000, ".PRI" for 1001).
std::string IncludeFileName(const Settings& settings, int dir_number, int conf_index);

// Whether the directory's include file exists, so that the header links it.
enum class IncludeFile { kAbsent, kPresent };

// Writes the header file's lines to `out`: the title line (title switch "Y"), the include
// line (kPresent), the 13 box rows, each ended by CR LF. The clock is read for the "Last
// Updated on" row.
void FormatDirHeader(ByteSink& out, Clock& clock, const Settings& settings,
                     std::string_view dir_description, const DirCounters& counters, int dir_number,
                     int conf_index, IncludeFile include);

// Writes the header file at `header_path`, replacing the old one only when complete, with
// the stage markers on the status screen. A header file that cannot be written throws
// UnforeseenError. `copy`, when given, receives the same bytes. Returns the identity of the
// header file written, when known.
std::optional<HostStat> WriteDirHeader(DosFs& fs, Console& console, Clock& clock,
                                       const Settings& settings, std::string_view dir_description,
                                       std::string_view header_path, const DirCounters& counters,
                                       int dir_number, int conf_index, ByteSink* copy = nullptr);
