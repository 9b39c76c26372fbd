// A clock for tests: a fixed local time (taken as UTC, no time zone) that only moves when the
// test says so.
#pragma once

#include <cstdint>

#include "host/clock.h"

class FixedClock : public Clock {
 public:
  // Starts at the given local date and time.
  FixedClock(int year, int month, int day, int hour, int minute, int second);
  LocalTime Now() override { return ToLocal(now_); }
  int64_t NowEpoch() override { return now_; }
  LocalTime ToLocal(int64_t epoch_seconds) override;
  void Advance(int64_t seconds) { now_ += seconds; }
  void Set(int year, int month, int day, int hour, int minute, int second);
  // Epoch seconds of a local date and time on this clock.
  static int64_t EpochOf(int year, int month, int day, int hour, int minute, int second);

 private:
  int64_t now_ = 0;
};
