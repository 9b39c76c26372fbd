// The listing files of a conference: the body and index opened for it, the page counter
// handed from one "X" conference to the next, and the join of a conference's own listing
// <name>.TXT from the operator's header piece, the index, the body and the trailer piece.
#pragma once

#include <string>
#include <string_view>

#include "conference/run_state.h"

// The stem of a conference's own listing files (body, .NDX, .VRL, .END, .TXT): the name
// with every character that would lead the file into another folder or drive ("\", "/",
// ":") or that no file name may hold (a control character) replaced by "_".
std::string ListingStem(std::string_view conf_name);

// When listings are built in this run: for "X" appends to ALLFILES and TEMP.NDX (the index
// head for the main board, the conference separator otherwise) and carries AllFilesPage on
// into ListingPage; for "Y" truncates the conference's own body and index and writes the own
// index head, ListingPage 0.
void OpenListingFiles(RunState& run);

// End of a conference: an "X" conference leaves its page count to the next one.
void HandOverPages(RunState& run);

// Joins <F><N>.VRL + <N>.NDX + <N> + <F><N>.END into <N>.TXT (published when complete; a
// missing piece adds nothing), then deletes the body, the index and any VORLA$$$.TMP left in the
// run's folder. Shows "Preparing <N>.TXT" on the status line.
void JoinConferenceListing(RunState& run);
