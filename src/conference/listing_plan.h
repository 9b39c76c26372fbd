// The listing indexes of a run, worked out before any listing body is written: the index
// lies in front of the body in every listing, so with it known first each listing is
// written once, straight into the file that takes its place.
#pragma once

#include "conference/run_state.h"

// Walks the selected conferences as the conference loop will (with the conference file and
// the selection file open, before the loop), reading the conference records, directory
// lists and DIR files, and sets PlannedAllFilesIndex and PlannedOwnIndexes to the index
// lines the passes will write, page numbers included. Shows nothing, and writes only the
// store of section pages (see SectionPageStore), whose counts spare it the reading of DIR
// files unchanged since the last run. A file it cannot read leaves its part of the plan out:
// the listing then corrects its index when it is finished (see ListingFile), as it does when
// a file changes after the plan.
void PlanListings(RunState& run);
