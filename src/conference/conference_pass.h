// The pass over one selected conference: its directories, upload directories, totals,
// log entries and listing files.
#pragma once

#include <string_view>

#include "conference/run_state.h"
#include "dos/byte_sink.h"

void ConferencePass(RunState& run);

// The conference's heading in the bulletin.
void WriteConferenceHeading(ByteSink& bulletin, std::string_view conf_name);
