// The boxed header in front of each directory's section of a listing body.
#pragma once

#include <string_view>

#include "base/settings.h"
#include "dirfile/dir_counters.h"
#include "host/byte_sink.h"

// The lines a section header counts on its page: the form feed and the nine box lines.
inline constexpr int kSectionHeaderLines = 10;

// Writes the form feed and the nine box lines; sets *page_lines to kSectionHeaderLines.
void WriteListingSectionHeader(ByteSink& body, const DirCounters& counters,
                               std::string_view dir_title, int* page_lines,
                               const Settings& settings);
