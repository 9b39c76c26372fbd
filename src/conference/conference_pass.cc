#include "conference/conference_pass.h"

// Placeholder until the conference pass is built: a selected conference does nothing yet.
void ConferencePass(RunState&) {}

void WriteConferenceHeading(ByteSink&, std::string_view) {}
