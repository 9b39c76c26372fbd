// The head of a conference's directory-menu file: the optional display line of the
// operator's header file, a boxed head with the BBS name, the conference title, the time of
// the update and the column headings.
#pragma once

#include <string>
#include <string_view>

#include "base/conference_file.h"
#include "base/settings.h"
#include "dos/dos_fs.h"
#include "host/byte_sink.h"
#include "host/clock.h"

// The operator's header file of a conference: listing folder + (conf_index - 1) + ".DIR".
std::string DirMenuHeaderFileName(const Settings& settings, int conf_index);

// Cleans the record's name field (trailing blanks and NULs become blanks), then writes the
// display line "%" + `header_file` (left out when `header_file` is empty), the nine box rows
// and the gap line; the clock is read for the date row.
void FormatDirMenuHeader(ByteSink& menu, Clock& clock, ConferenceRecord& record,
                         const Settings& settings, std::string_view header_file);

// As above, with the display line written only when the operator's header file exists.
void WriteDirMenuHeader(ByteSink& menu, DosFs& fs, Clock& clock, ConferenceRecord& record,
                        const Settings& settings, int conf_index);
