// The pass over one selected conference: its directories, upload directories, totals,
// log entries and listing files.
#pragma once

#include <string_view>

#include "dos/byte_sink.h"
#include "run/run_state.h"

void ConferencePass(RunState& run);

// The conference's heading in the bulletin.
void WriteConferenceHeading(ByteSink& bulletin, std::string_view conf_name);
