/*
 * Checks which lines of a DIR file count as new for a run with a window of days. IsNewEntry and
 * EntryDayNumber judge a line by itself, while NewEntryFilter remembers what came before and so
 * has to be given the lines of a file in order, one call for each. All tests share a window of
 * seven days ending on 3 January 2000, which puts the century change inside it.
 */
#include "dirfile/new_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/run_stamp.h"
#include "support/dir_lines.h"

namespace {

// The size is the same throughout, as these tests vary only the name, the date and the
// description.
std::string Entry(std::string name, std::string date, const std::string& description = "A file") {
  return EntryText(std::move(name), "12345", std::move(date), description);
}

// Run on 01-03-2000, /NEW:7: the first day that counts is 12-27-1999.
const NewFilesWindow kWindow{DayNumber(1, 3, 2000), 7};

}  // namespace

// Day 7 before the run still counts: 3 January less 7 days is 27 December. There is no upper
// limit, so later dates are new as well. Years 80 to 99 belong to the 1900s and 00 to 79 to the
// 2000s. The date must be a real calendar day in full MM-DD-YY form, which is stricter than the
// status test for a DIR line: " 1-03-00" with a blank for the zero is not new here.
TEST(NewEntryTest, DatesAroundTheBoundaryCenturiesAndCalendar) {
  struct Case {
    const char* label;
    std::string line;
    bool is_new;
  };
  const Case kCases[] = {
      {"run day", Entry("A.ZIP", "01-03-00"), true},
      {"first day that counts", Entry("A.ZIP", "12-27-99"), true},
      {"the day before it", Entry("A.ZIP", "12-26-99"), false},
      {"across the new year", Entry("A.ZIP", "12-31-99"), true},
      {"after the run's date", Entry("A.ZIP", "02-01-00"), true},
      {"79 is 2079, in the future", Entry("A.ZIP", "06-15-79"), true},
      {"80 is 1980", Entry("A.ZIP", "06-15-80"), false},
      {"29 February of 2000", Entry("A.ZIP", "02-29-00"), true},
      {"30 February", Entry("A.ZIP", "02-30-00"), false},
      {"29 February of 2001", Entry("A.ZIP", "02-29-01"), false},
      {"month 13", Entry("A.ZIP", "13-01-00"), false},
      {"month 00", Entry("A.ZIP", "00-10-00"), false},
      {"day 00", Entry("A.ZIP", "01-00-00"), false},
      {"day 32", Entry("A.ZIP", "01-32-00"), false},
      {"slashes", Entry("A.ZIP", "01/03/00"), false},
      {"blank for the leading zero", Entry("A.ZIP", " 1-03-00"), false},
      {"DELETED", Entry("A.ZIP", "DELETED"), false},
      {"OFF-LINE", Entry("A.ZIP", "OFF-LINE"), false},
      {"first character not counted (*)", Entry("*A.ZIP", "01-03-00"), false},
      {"first character not counted (code 128)",
       Entry("\x80"
             "A.ZIP",
             "01-03-00"),
       false},
      {"line ends inside the date", Entry("A.ZIP", "01-03-00").substr(0, 30), false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.is_new, IsNewEntry(c.line, kWindow));
  }
}

// A window is built with DayNumber and compared with dates read by EntryDayNumber, so both must
// number days alike, over leap days, the century change and the last year, 2079.
TEST(NewEntryTest, DayNumbersAgreeWithTheRunStamp) {
  struct Case {
    const char* date;
    int month, day, year;
  };
  const Case kCases[] = {{"01-01-80", 1, 1, 1980},   {"02-29-84", 2, 29, 1984},
                         {"12-31-99", 12, 31, 1999}, {"01-01-00", 1, 1, 2000},
                         {"03-01-00", 3, 1, 2000},   {"12-31-79", 12, 31, 2079}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.date);
    EXPECT_EQ(DayNumber(c.month, c.day, c.year), EntryDayNumber(Entry("A.ZIP", c.date)));
  }
}

// A line starting with a blank is picked only while the entry above it was picked. A single blank
// is enough to continue, but an empty line, a colour line or an entry that is not new ends the
// run, and indented lines after that are left out until the next new entry.
TEST(NewEntryTest, FilterPicksNewEntriesWithTheirContinuationLines) {
  using Pick = NewEntryFilter::Pick;
  struct Line {
    std::string text;
    Pick pick;
  };
  const std::vector<Line> kLines = {
      {"%C:\\BBS\\VORLA\\DIR1.VRL", Pick::kNo},
      {"  A header line of the sysop", Pick::kNo},
      {Entry("OLD.ZIP", "01-01-99"), Pick::kNo},
      {"                                 more about the old one", Pick::kNo},
      {Entry("NEW.ZIP", "01-02-00"), Pick::kEntry},
      {"                                 more about the new one", Pick::kContinuation},
      {" ", Pick::kContinuation},
      {"", Pick::kNo},
      {"                                 after an empty line", Pick::kNo},
      {Entry("NEWER.ZIP", "01-03-00"), Pick::kEntry},
      {"@X1FA colour line", Pick::kNo},
      {"                                 after a colour line", Pick::kNo},
      {Entry("GONE.ZIP", "DELETED"), Pick::kNo},
      {"                                 of the deleted one", Pick::kNo},
  };
  NewEntryFilter filter(kWindow);
  for (const Line& line : kLines) {
    SCOPED_TRACE(line.text);
    EXPECT_EQ(line.pick, filter.Next(line.text));
  }
}

TEST(NewEntryTest, FilterWaitsForTheEntrySection) {
  // A counted, dated "@X" line cannot start the entry section: before the section it is a
  // header line, and the continuation after it is not picked either.
  NewEntryFilter filter(kWindow);
  EXPECT_EQ(NewEntryFilter::Pick::kNo, filter.Next("@X" + Entry("NEW.ZIP", "01-02-00")));
  EXPECT_EQ(NewEntryFilter::Pick::kNo, filter.Next("                                 text"));
  // The same filter goes on, and an ordinary entry both opens the section and is picked in one
  // call.
  EXPECT_EQ(NewEntryFilter::Pick::kEntry, filter.Next(Entry("NEW.ZIP", "01-02-00")));
}
