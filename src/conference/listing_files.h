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

// The files of one listing: the pieces the operator keeps in the listing folder and the
// result in the current directory.
struct ListingNames {
  std::string header_piece;
  std::string trailer_piece;
  std::string result;
};
// <F>ALLFILES.VRL, <F>ALLFILES.END, ALLFILES.TXT.
ListingNames AllFilesListingNames(const Settings& settings);
// <F><N>.VRL, <F><N>.END, <N>.TXT with N the conference's ListingStem.
ListingNames OwnListingNames(const Settings& settings, std::string_view conf_name);

// When listings are built in this run, every "Y" conference that the run will list (one
// with a directory list) must have a name to call its listing by: a blank one stops the run
// (kErrBadName) before any file is written for the conferences.
void RefuseUnnamedOwnListings(RunState& run);

// When listings are built in this run: for "X" continues ALLFILES.TXT (opened with the first
// "X" conference: its header piece and planned index, the bodies behind them), writes the
// index head for the main board or the conference separator otherwise, and carries
// AllFilesPage on into ListingPage; for "Y" opens the conference's own <name>.TXT the same
// way and writes the own index head, ListingPage 0.
void OpenListingFiles(RunState& run);

// End of a conference: an "X" conference leaves its page count to the next one.
void HandOverPages(RunState& run);

// Finishes <N>.TXT: <F><N>.VRL + index + body + <F><N>.END, published when complete (a
// missing piece adds nothing), and deletes the pieces a join that writes them separately
// leaves in the current folder (<N>, <N>.NDX, VORLA$$$.TMP). Shows "Preparing <N>.TXT" on
// the status line.
void JoinConferenceListing(RunState& run);

// ALLFILES.TXT as it is being written, opened when no "X" conference has opened it.
ListingFile& AllFilesListing(RunState& run);
