/*
 * Reads the system time in seconds and splits it into local calendar fields.
 */
#include <ctime>

#include "host/clock.h"

LocalTime SystemClock::Now() { return ToLocal(NowEpoch()); }

int64_t SystemClock::NowEpoch() { return static_cast<int64_t>(std::time(nullptr)); }

LocalTime SystemClock::ToLocal(int64_t epoch_seconds) {
  std::time_t t = static_cast<std::time_t>(epoch_seconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  LocalTime lt;
  // tm counts years from 1900 and months from 0: 95 and 0 mean January 1995.
  lt.year = tm.tm_year + 1900;
  lt.month = tm.tm_mon + 1;
  lt.day = tm.tm_mday;
  lt.hour = tm.tm_hour;
  lt.minute = tm.tm_min;
  lt.second = tm.tm_sec;
  lt.weekday = tm.tm_wday;
  return lt;
}
