// The head of a conference's directory-menu file.
#pragma once

#include "conference/conference_file.h"
#include "dos/byte_sink.h"
#include "dos/clock.h"
#include "dos/dos_fs.h"
#include "run/config_record.h"

// Cleans the record's name field (trailing blanks and NULs become blanks), then writes the
// optional display line of the operator's header file, the nine box rows and the gap.
void WriteDirMenuHeader(ByteSink& menu, DosFs& fs, Clock& clock, ConferenceRecord& record,
                        const Settings& settings, int conf_index);
