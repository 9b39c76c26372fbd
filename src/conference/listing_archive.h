// The archive of a listing for callers to download: <name>.ZIP beside <name>.TXT.
#pragma once

#include <string>
#include <string_view>

#include "dos/dos_fs.h"

// "ALLFILES.TXT" gives "ALLFILES.ZIP", "C:\LIST\Retro.TXT" "C:\LIST\Retro.ZIP".
std::string ArchiveNameOf(std::string_view listing);

// Publishes the archive of the file `listing` (a DOS path): the one member, deflated,
// under the listing's file name and with its DOS date and time. Until it is complete the
// previous archive stays in place; a failure throws UnforeseenError and leaves it there.
void ArchiveListing(DosFs& fs, std::string_view listing);
