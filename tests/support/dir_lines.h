// DIR file text for tests: entry lines in the host's columns, and lines joined by CR LF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// An entry line: name in columns 1-12, size ending in column 21, date or status word in
// 24-31, description from 34.
std::string EntryLine(std::string_view name, long size, std::string_view date,
                      std::string_view description);
// The same with the size field as written, for sizes that are no plain number.
std::string EntryText(std::string name, std::string size, std::string date,
                      std::string_view description);

// Each line followed by CR LF.
std::string CrLfLines(const std::vector<std::string>& lines);
