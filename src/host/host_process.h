// What the process is given by the host: its current folder, its standard streams, and the
// signal a closed pipe sends.
#pragma once

#include <optional>
#include <string>

// The descriptors of standard output and standard error.
inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;

// The process's current folder as an absolute host path; nothing when the host cannot tell
// (the folder was removed, or its path is longer than a host path may be).
std::optional<std::string> CurrentHostFolder();

// A console that went away (a closed pipe) must not kill the process: its writes just fail.
void IgnoreClosedPipes();
