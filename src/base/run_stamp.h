// The run's start stamp, day numbers for comparing dates, and the date and time texts
// written into files.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "host/clock.h"

// Entries 1-5: seconds since midnight, day, month, four-digit year, day number (entry 0 unused).
using RunStamp = std::array<int32_t, 6>;

RunStamp MakeRunStamp(Clock& clock);

// Days from 1 January 1899 (day 0) to the date; a year below 100 counts as 1900 + year.
// A month outside 1-12 throws UnforeseenError 5; a day or year outside the 16-bit range
// throws 6.
int32_t DayNumber(int month, int day, int year);

// "mm-dd-yyyy" and "hh:mm:ss".
std::string DateText(const LocalTime& t);
std::string TimeText(const LocalTime& t);
