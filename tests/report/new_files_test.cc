/*
 * Runs entry lines through a new-files listing and checks which ones it keeps, how it counts them
 * and how it words the closing line. Lines go in per directory between BeginDirectory and
 * EndDirectory, and Finish adds the closing line with totals over all directories. The run day is
 * fixed, so the results do not depend on the clock.
 */
#include "report/new_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/run_stamp.h"
#include "support/golden.h"
#include "support/test_settings.h"

namespace {

// Name in columns 1-12, size ending in column 21, date or status in 24-31, description from 34. A
// longer name or a size over 8 digits would shift all that follows.
std::string Entry(const char* name, int size, const char* date, const char* description) {
  char line[160];
  std::snprintf(line, sizeof line, "%-12s %8d  %-8s  %s", name, size, date, description);
  return line;
}

void Feed(NewFilesListing& listing, std::string_view title, const std::vector<std::string>& lines) {
  listing.BeginDirectory(title);
  for (const std::string& line : lines) listing.DirLine(line);
  listing.EndDirectory();
}

// Run on 01-03-2000 with /NEW:7: 12-27-1999 is the first day that counts.
const NewFilesWindow kWindow{DayNumber(1, 3, 2000), 7};

}  // namespace

TEST(NewFilesTest, BodyMatchesGolden) {
  StringSink body;
  const Settings settings = ReportSettings();
  NewFilesListing listing(body, settings, kWindow);
  Feed(listing, "General Utilities",
       {"%C:\\BBS\\FILES\\VORLA\\DIR1.VRL", "Files of the main board",
        Entry("NEWYEAR.ZIP", 2000, "01-01-00", "Fireworks for the new year"),
        " A continuation line written too far to the left, so the fix moves it",
        Entry("OLDIE.ZIP", 1200, "12-26-99", "One day too old"),
        "                                 its continuation stays out",
        Entry("EDGE.ZIP", 777, "12-27-99", "On the first day that counts"),
        Entry("MILLENIA.ZIP", 1999, "12-31-99", "Last of the old century"),
        Entry("BADDAY.ZIP", 5, "02-30-99", "No such day"),
        Entry("FUTURE.ZIP", 79, "05-05-79", "Dated 2079"),
        Entry("EIGHTY.ZIP", 80, "05-05-80", "Dated 1980"),
        Entry("GONE.ZIP", 100, "DELETED", "Deleted"),
        Entry("AWAY.ZIP", 100, "OFF-LINE", "Off-line")});
  Feed(listing, "Nothing New", {Entry("ANCIENT.ZIP", 10, "03-10-93", "From long ago")});
  Feed(listing, "Amiga Recent Uploads (Amiga conference)",
       {Entry("DEMO.LHA", 1234567, "01-02-00", "A demo"),
        "                                 "
        "with music"});
  listing.Finish();
  // NEWYEAR, EDGE, MILLENIA, FUTURE and DEMO count. Year 79 is read as 2079 and 80 as 1980, so
  // FUTURE is in and EIGHTY is out; the impossible 02-30 and the two status words add nothing.
  EXPECT_EQ(5, listing.files());
  EXPECT_EQ(2000 + 777 + 1999 + 79 + 1234567, listing.bytes());
  EXPECT_TRUE(MatchesGolden("report/new_files.txt", body.text()));
}

TEST(NewFilesTest, ClosingLineWithoutAndWithNewFiles) {
  struct Case {
    const char* label;
    int days;
    std::vector<std::string> lines;
    std::string last_line;
  };
  const Case kCases[] = {
      {"nothing new",
       7,
       {Entry("OLD.ZIP", 10, "01-01-90", "Old")},
       " No new files uploaded since 12-27-1999, the last 7 days.\r\n"},
      {"one file of one byte, one day",
       1,
       {Entry("ONE.ZIP", 1, "01-02-00", "One")},
       " 1 new file (1 byte) uploaded since 01-02-2000, the last day.\r\n"},
      {"thousands",
       999,
       {Entry("BIG.ZIP", 1234567, "01-01-99", "Big"),
        Entry("BIG2.ZIP", 1000000, "01-01-99", "Big")},
       " 2 new files (2,234,567 bytes) uploaded since 04-09-1997, the last 999 days.\r\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    StringSink body;
    const Settings settings = ReportSettings();
    // The window reaches back c.days from 01-03-2000: one day gives 01-02-2000, and an entry of
    // that very day still counts.
    NewFilesListing listing(body, settings, NewFilesWindow{kWindow.run_day, c.days});
    Feed(listing, "Dir", c.lines);
    listing.Finish();
    const std::string& text = body.text();
    // Ends the test when the text is too short, since the subtraction below would wrap and substr
    // would throw.
    ASSERT_GE(text.size(), c.last_line.size());
    EXPECT_EQ(c.last_line, text.substr(text.size() - c.last_line.size()));
    // The 7 picks out the case with nothing new; another case with 7 days would have to expect the
    // closing line alone as well.
    if (c.days == 7) {
      EXPECT_EQ(c.last_line, text);  // no heading without a new entry
    }
  }
}
