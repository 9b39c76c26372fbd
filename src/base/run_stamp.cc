#include "base/run_stamp.h"

#include <cstdint>
#include <cstdio>

#include "host/unforeseen_error.h"

namespace {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

}  // namespace

RunStamp MakeRunStamp(Clock& clock) {
  const LocalTime now = clock.Now();
  RunStamp stamp{};
  stamp[1] = now.hour * 3600 + now.minute * 60 + now.second;
  stamp[2] = now.day;
  stamp[3] = now.month;
  stamp[4] = now.year;
  stamp[5] = DayNumber(now.month, now.day, now.year);
  return stamp;
}

int32_t DayNumber(int month, int day, int year) {
  // Days in the months before each month of a common year.
  static constexpr int32_t kDaysBefore[12] = {0,   31,  59,  90,  120, 151,
                                              181, 212, 243, 273, 304, 334};
  if (month < 1 || month > 12) throw UnforeseenError{kErrIllegalFunction, "DayNumber month"};
  // The day and year are 16-bit values; anything wider (a file stamped in the far future)
  // would wrap the count.
  if (day < INT16_MIN || day > INT16_MAX || year < INT16_MIN || year > INT16_MAX) {
    throw UnforeseenError{kErrOverflow, "DayNumber date"};
  }
  int32_t n = kDaysBefore[month - 1] + day - 1;
  const int full_year = year < 100 ? 1900 + year : year;
  if (IsLeapYear(full_year) && month > 2) ++n;
  // Whole years since 1899; a date before 1899 counts only its days within the year.
  for (int k = 1899; k < full_year; ++k) n += IsLeapYear(k) ? 366 : 365;
  return n;
}

std::string DateText(const LocalTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", t.month, t.day, t.year);
  return buf;
}

std::string TimeText(const LocalTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return buf;
}
