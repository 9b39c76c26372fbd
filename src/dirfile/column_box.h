// The rows the two directory boxes (header file and listing section) share on top of the
// report boxes: the rules with junctions over the entry columns, and the column titles.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "dirfile/dir_counters.h"

// frame + "╠" + rule with "╦" in columns 13, 22 and 32 + "╣": the blank columns of the entry
// lines below.
std::string ColumnSplitRow(std::string_view frame);
// frame + "╚" + rule with "╩" in columns 13, 22 and 32 + "╝".
std::string ColumnBottomRow(std::string_view frame);
// The three figures of one counter in the order ONLINE, OFF-LINE, DELETED, each in the
// totals picture (13 positions with commas, then 8 blanks).
std::string StatusTotals(const std::array<int64_t, 5>& counter);
