/*
 * Keeps each message line before optionally failing with a device error.
 */
#include "run/run_fixture.h"

#include "dos/unforeseen_error.h"

void RecordingDisplay::MessageLine(std::string_view text) {
  lines.emplace_back(text);
  if (fail_messages) throw UnforeseenError{kErrDeviceIo, "console"};
}
