// DIR file lines: the status and size of an entry line, the two entry tests, the marker
// line. Pure functions over a view of one line (without its line end); they run on every
// line of every DIR file, so they neither allocate nor copy.
#pragma once

#include <string>
#include <string_view>

enum class EntryStatus { kNone, kOnline, kOffLine, kDeleted };

EntryStatus EntryStatusOf(std::string_view line);
// Numeric value of columns 15-21.
double EntrySizeOf(std::string_view line);
// The status count counts the line.
bool IsCountedEntry(std::string_view line);
// The line can be the first entry of the entry section.
bool StartsEntrySection(std::string_view line);
// "%" + header path.
std::string MarkerLine(std::string_view header_path);
bool IsMarkerLine(std::string_view line, std::string_view header_path);
// Counter slot of a status: 1 online, 2 deleted, 3 off-line, 0 none.
int SlotOf(EntryStatus status);
// Numeric value of a field: blanks, sign, digits, point, exponent; 0 when no digit.
double NumericValue(std::string_view field);
