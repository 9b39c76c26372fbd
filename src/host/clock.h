// Local time for the run: the moment of a call and the local date of a file's time stamp.
// Tests fix it; the real one reads the system clock and time zone.
#pragma once

#include <cstdint>

struct LocalTime {
  int year = 1980;  // four digits
  int month = 1;    // 1-12
  int day = 1;      // 1-31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int weekday = 0;  // 0 = Sunday .. 6 = Saturday
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime Now() = 0;
  // Seconds since the epoch now (what new files are stamped with).
  virtual int64_t NowEpoch() = 0;
  // The local date and time of an epoch time stamp.
  virtual LocalTime ToLocal(int64_t epoch_seconds) = 0;
};

// The real clock: system time in the machine's time zone.
class SystemClock : public Clock {
 public:
  LocalTime Now() override;
  int64_t NowEpoch() override;
  LocalTime ToLocal(int64_t epoch_seconds) override;
};
