// DIR file lines: the status and size of an entry line, the two entry tests, the marker
// line. Pure functions over a view of one line (without its line end); they run on every
// line of every DIR file, so they neither allocate nor copy.
#pragma once

#include <string>
#include <string_view>

enum class EntryStatus { kNone, kOnline, kOffLine, kDeleted };

EntryStatus EntryStatusOf(std::string_view line);
// Numeric value of columns 15-21: a longer size keeps only its last seven digits; a size
// too large for a byte total (2^63 and above) is 0.
double EntrySizeOf(std::string_view line);
// The status count counts the line.
bool IsCountedEntry(std::string_view line);
// The status of a line the status count counts; kNone for every other line.
EntryStatus CountedEntryStatus(std::string_view line);
// The line can be the first entry of the entry section.
bool StartsEntrySection(std::string_view line);
// "%" + header path.
std::string MarkerLine(std::string_view header_path);
bool IsMarkerLine(std::string_view line, std::string_view header_path);
// Counter slot of a status: 1 online, 2 deleted, 3 off-line, 0 none.
int SlotOf(EntryStatus status);
// Numeric value of a field: leading blanks, a sign, digits, a point with more digits, an
// exponent ("E" or "e", a sign, digits); reading stops at the first character that cannot
// continue the number. 0 when no digit was read, and when the number is too large to hold.
double NumericValue(std::string_view field);
