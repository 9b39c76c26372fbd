// Whole-file reads and safe replaces for the operator tools, on host paths through HostFs.
// Results are 0 or an errno value, as HostFs gives them.
#pragma once

#include <string>
#include <string_view>

#include "host/host_fs.h"

// Reads the file whole into *bytes.
int ReadHostFile(HostFs& fs, const std::string& path, std::string* bytes);

// Writes `bytes` to a temporary file beside `path` and renames it over `path`, so a reader
// sees the old file or the new one, never half of it. The temporary is removed on failure.
int ReplaceHostFile(HostFs& fs, const std::string& path, std::string_view bytes);

// The text of an errno value, for messages.
std::string ErrorText(int err);
