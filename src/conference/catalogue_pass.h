// The catalogues of a run beside its listings: files.json (/JSON), the web pages' search
// (/HTML) and the duplicates report (/DUPES). All of them are fed by the listing pass's one
// read of each DIR file, as the web pages are, and published at the end of the run; a run
// that stops before leaves the previous versions.
#pragma once

#include <string>

#include "conference/run_state.h"

// Minutes east of UTC of the clock's local time now.
int UtcOffsetMinutes(Clock& clock);

// Begins the catalogues the run asked for. `catalogue_path` is files.json's DOS path (with
// /JSON). Before the conference loop.
void StartCatalogues(RunState& run, const std::string& catalogue_path);

// The conference being processed begins.
void CatalogueConference(RunState& run);

// The sink the listing pass hands the directory's entry section to: `web_page` (when
// given) and every catalogue. Nothing when nobody reads it. EndCatalogueDirectory closes the
// directory.
EntryLineSink* CatalogueDirectory(RunState& run, EntryLineSink* web_page);
void EndCatalogueDirectory(RunState& run);

// A directory whose DIR file an earlier directory of the run listed (ListingState 2).
void LinkCatalogueDirectory(RunState& run);

// Publishes files.json, DUPES.TXT, and with the web pages search.html, its index and
// dupes.html (a dupes.html of an earlier run goes when this run makes none). After the
// conference loop.
void FinishCatalogues(RunState& run);

// Notes a listing the run made (a DOS path), and its archive with /ZIP.
void RememberListingsMade(RunState& run, const std::string& listing);

// Copies every listing and archive the run made (RunState::ListingsMade) into the web
// folder, for a web server that serves only that folder, and tells the index to link them.
void OfferListingsOnTheWeb(RunState& run);
