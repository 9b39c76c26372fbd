// Per-directory summary lines and conference totals of the directory-menu file and the
// bulletin. A null sink means that report is not written.
#pragma once

#include <string_view>

#include "base/settings.h"
#include "dirfile/dir_counters.h"
#include "host/byte_sink.h"

void WriteSummaryLine(ByteSink* menu, ByteSink* bulletin, const Settings& settings,
                      std::string_view dir_description, const DirCounters& counters,
                      int dir_sequence);

void WriteConferenceTotals(ByteSink* menu, ByteSink* bulletin, const Settings& settings,
                           const DirCounters& counters, int conf_index);
