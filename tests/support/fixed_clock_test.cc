/*
 * Checks that a date set on the clock reads back with its weekday, and that two seconds carry
 * 23:59:58 into the next year.
 */
#include "support/fixed_clock.h"

#include <gtest/gtest.h>

TEST(FixedClockTest, LocalTimeRoundTrips) {
  FixedClock clock(1999, 12, 31, 23, 59, 58);
  LocalTime t = clock.Now();
  EXPECT_EQ(1999, t.year);
  EXPECT_EQ(12, t.month);
  EXPECT_EQ(31, t.day);
  EXPECT_EQ(23, t.hour);
  EXPECT_EQ(58, t.second);
  EXPECT_EQ(5, t.weekday);  // a Friday
  clock.Advance(2);
  t = clock.Now();
  EXPECT_EQ(2000, t.year);
  EXPECT_EQ(1, t.month);
  EXPECT_EQ(1, t.day);
  EXPECT_EQ(6, t.weekday);
}
