/*
 * Pins the day count, the run stamp and the date and time texts to worked values. DayNumber is
 * checked on absolute dates, on differences across February and on arguments it must refuse; the
 * stamp test then relies on it for the stamp's last slot. The tests share no state, and a fixed
 * clock supplies the stamp's time.
 */
#include "base/run_stamp.h"

#include <gtest/gtest.h>

#include "host/unforeseen_error.h"
#include "support/fixed_clock.h"

namespace {

TEST(DayNumberTest, KnownDays) {
  struct Case {
    int month, day, year;
    int32_t expected;
  };
  // Day 0 is 1 January 1899, so 1 January 1900 is 365. A two-digit year counts from 1900: 93 gives
  // the same 34347 as 1993.
  const Case kCases[] = {
      {1, 1, 1899, 0},      {12, 31, 1899, 364},   {1, 1, 1900, 365},   {2, 28, 1900, 423},
      {3, 1, 1900, 424},    {1, 1, 1901, 730},     {1, 1, 1970, 25932}, {1, 1, 2000, 36889},
      {3, 1, 2000, 36949},  {12, 31, 2026, 46750}, {1, 15, 93, 34347},  {1, 15, 1993, 34347},
      {2, 31, 1993, 34394},  // a day past the month is simply counted: 3 March
      {3, 3, 1993, 34394},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.month << "-" << c.day << "-" << c.year);
    EXPECT_EQ(c.expected, DayNumber(c.month, c.day, c.year));
  }
}

TEST(DayNumberTest, LeapYearsAddTheirDayAfterFebruary) {
  // 1900 is not a leap year, 2000 and 2024 are, 2100 is not.
  EXPECT_EQ(1, DayNumber(3, 1, 1900) - DayNumber(2, 28, 1900));
  EXPECT_EQ(2, DayNumber(3, 1, 2000) - DayNumber(2, 28, 2000));
  EXPECT_EQ(2, DayNumber(3, 1, 2024) - DayNumber(2, 28, 2024));
  EXPECT_EQ(1, DayNumber(3, 1, 2100) - DayNumber(2, 28, 2100));
  EXPECT_EQ(366, DayNumber(1, 1, 2001) - DayNumber(1, 1, 2000));
}

TEST(DayNumberTest, MonthOutsideTheYearIsError5) {
  for (int month : {0, 13, -1}) {
    SCOPED_TRACE(month);
    // ADD_FAILURE does not end the test, so an accepted month is reported and the remaining ones
    // still run.
    try {
      DayNumber(month, 1, 2000);
      ADD_FAILURE() << "no error";
    } catch (const UnforeseenError& e) {
      EXPECT_EQ(5, e.number);
    }
  }
}

TEST(DayNumberTest, ArgumentsBeyondSixteenBitsAreError6) {
  // A host file stamped millions of years ahead must not wrap the count or loop for ages.
  struct Case {
    int day, year;
  };
  // One argument per row lies outside -32768..32767: the year in the first three, the day in the
  // last.
  const Case kCases[] = {{1, 32768}, {1, 2000000000}, {1, -32769}, {40000, 2000}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.day << " " << c.year);
    try {
      DayNumber(1, c.day, c.year);
      ADD_FAILURE() << "no error";
    } catch (const UnforeseenError& e) {
      EXPECT_EQ(6, e.number);
    }
  }
  // Year 32767 still fits and must count normally: January adds its 31 days.
  EXPECT_EQ(DayNumber(1, 1, 32767) + 31, DayNumber(2, 1, 32767));
}

TEST(MakeRunStampTest, TakesTheClockOnce) {
  struct Case {
    int hour, minute, second;
    int32_t seconds;
  };
  // Slot 1 is seconds since midnight: 13:45:51 gives 46800 + 2700 + 51 = 49551.
  const Case kCases[] = {{0, 0, 0, 0}, {23, 59, 59, 86399}, {13, 45, 51, 49551}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.seconds);
    FixedClock clock(2026, 12, 22, c.hour, c.minute, c.second);
    const RunStamp stamp = MakeRunStamp(clock);
    EXPECT_EQ(0, stamp[0]);
    EXPECT_EQ(c.seconds, stamp[1]);
    EXPECT_EQ(22, stamp[2]);
    EXPECT_EQ(12, stamp[3]);
    EXPECT_EQ(2026, stamp[4]);
    EXPECT_EQ(DayNumber(12, 22, 2026), stamp[5]);
  }
}

TEST(DateTimeTextTest, TwoDigitFieldsAndFourDigitYear) {
  LocalTime t;
  t.year = 1999;
  t.month = 1;
  t.day = 5;
  t.hour = 7;
  t.minute = 3;
  t.second = 9;
  EXPECT_EQ("01-05-1999", DateText(t));
  EXPECT_EQ("07:03:09", TimeText(t));
}

}  // namespace
