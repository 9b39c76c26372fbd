/*
 * Checks how one line of a DIR file is read by fixed columns: its status, its size, whether it is
 * counted and whether it can start the entry section. The main table runs each line through all
 * four functions, because their answers differ on purpose for some first characters. NumericValue
 * is tested by itself and then serves as the reference for EntrySizeOf over every size field that
 * a small alphabet can form. The marker line and the counter slots have short tests of their own.
 */
#include "dirfile/dir_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "support/dir_lines.h"

namespace {

std::string Entry(std::string name, std::string size, std::string date,
                  const std::string& description = "A file") {
  return EntryText(std::move(name), std::move(size), std::move(date), description);
}

// Lets a failed status check print a word instead of an enumerator's number.
const char* StatusName(EntryStatus s) {
  switch (s) {
    case EntryStatus::kOnline:
      return "Online";
    case EntryStatus::kOffLine:
      return "OffLine";
    case EntryStatus::kDeleted:
      return "Deleted";
    case EntryStatus::kNone:
      return "None";
  }
  return "?";
}

}  // namespace

// The size is the seven characters from offset 14 and the date starts at offset 23. A line cut to
// 23 characters therefore has no date, while one cut to 24 keeps the "1" of the month and is
// online. The month counts by its value, not by its first two digits: "01e1" is 10 and makes a
// date, "12E-5" is 0.00012 and does not. Status and size ignore the first character; being counted
// or starting the section needs both a status and a fitting first character.
TEST(DirLineTest, LineKindsAndEntryTestsAtTheirEdges) {
  struct Case {
    const char* label;
    std::string line;
    EntryStatus status;
    double size;
    bool counted;
    bool starts;
  };
  const std::string kDate = "12-31-91";
  // A vector rather than an array, since the loop after the table adds one more case for each
  // first character.
  std::vector<Case> cases = {
      {"plain entry", Entry("GAME.ZIP", "12345", kDate), EntryStatus::kOnline, 12345, true, true},
      {"deleted", Entry("OLD.ZIP", "500", "DELETED"), EntryStatus::kDeleted, 500, true, true},
      {"off-line", Entry("TAPE.ZIP", "77", "OFF-LINE"), EntryStatus::kOffLine, 77, true, true},
      {"deleted whatever the size holds", Entry("X.ZIP", "abc", "DELETED"), EntryStatus::kDeleted,
       0, true, true},
      {"lower-case deleted", Entry("X.ZIP", "9", "deleted"), EntryStatus::kNone, 9, false, false},
      {"mixed-case off-line", Entry("X.ZIP", "9", "Off-Line"), EntryStatus::kNone, 9, false, false},
      {"date 00-00-00", Entry("X.ZIP", "9", "00-00-00"), EntryStatus::kNone, 9, false, false},
      {"blank date", Entry("X.ZIP", "9", ""), EntryStatus::kNone, 9, false, false},
      // The date is read as a number: a month of two digits is told without the general
      // reading, which the rows below still take.
      {"one-digit month", Entry("X.ZIP", "9", "1-05-92"), EntryStatus::kOnline, 9, true, true},
      {"month with a point", Entry("X.ZIP", "9", "00.5"), EntryStatus::kNone, 9, false, false},
      {"month with a small exponent", Entry("X.ZIP", "9", "12E-5"), EntryStatus::kNone, 9, false,
       false},
      {"month with a large exponent", Entry("X.ZIP", "9", "01e1"), EntryStatus::kOnline, 9, true,
       true},
      {"three-digit month", Entry("X.ZIP", "9", "000-1"), EntryStatus::kNone, 9, false, false},
      {"month of two digits alone", Entry("X.ZIP", "9", "07"), EntryStatus::kOnline, 9, true, true},
      {"date with a blank month digit", Entry("X.ZIP", "9", " 1-05-92"), EntryStatus::kOnline, 9,
       true, true},
      {"eight-digit size keeps its last seven", Entry("BIG.ZIP", "12345678", kDate),
       EntryStatus::kOnline, 2345678, true, true},
      {"size with a point", Entry("X.ZIP", "12.5", kDate), EntryStatus::kOnline, 12.5, true, true},
      {"line of 23 characters", Entry("X.ZIP", "9", kDate).substr(0, 23), EntryStatus::kNone, 9,
       false, false},
      {"line ending inside the date", Entry("X.ZIP", "9", kDate).substr(0, 24),
       EntryStatus::kOnline, 9, true, true},
      {"line ending inside the size", std::string("X.ZIP          12"), EntryStatus::kNone, 12,
       false, false},
      {"code 34 starts but is not counted", Entry("\"Q.ZIP", "1", kDate), EntryStatus::kOnline, 1,
       false, true},
      {"display line (37)", Entry("%C:\\X", "1", kDate), EntryStatus::kOnline, 1, false, false},
      {"code 48 both", Entry("0Q.ZIP", "1", kDate), EntryStatus::kOnline, 1, true, true},
      {"code 121 both", Entry("yQ.ZIP", "1", kDate), EntryStatus::kOnline, 1, true, true},
      {"code 124 neither", Entry("|Q.ZIP", "1", kDate), EntryStatus::kOnline, 1, false, false},
      {"code 127 neither", Entry("\x7FQ.ZIP", "1", kDate), EntryStatus::kOnline, 1, false, false},
      {"code 200 neither", Entry("\xC8Q.ZIP", "1", kDate), EntryStatus::kOnline, 1, false, false},
      {"colour line is counted but never starts", Entry("@X1FQ.ZIP", "1", kDate),
       EntryStatus::kOnline, 1, true, false},
      {"continuation line", std::string(33, ' ') + "more text about the file", EntryStatus::kNone,
       0, false, false},
      {"empty line", "", EntryStatus::kNone, 0, false, false},
      // A number too large to hold is no number: the size adds nothing, the date is no date.
      {"size too large to hold", Entry("X.ZIP", "1E99999", kDate), EntryStatus::kOnline, 0, true,
       true},
      {"negative size too large to hold", Entry("X.ZIP", "-1E9999", kDate), EntryStatus::kOnline, 0,
       true, true},
      {"size too large for a byte count", Entry("X.ZIP", "1E300", kDate), EntryStatus::kOnline, 0,
       true, true},
      {"largest byte count", Entry("X.ZIP", "9.2E18", kDate), EntryStatus::kOnline, 9.2e18, true,
       true},
      {"deleted, size too large to hold", Entry("X.ZIP", "9E99999", "DELETED"),
       EntryStatus::kDeleted, 0, true, true},
      {"date too large to hold", Entry("X.ZIP", "9", "1E999999"), EntryStatus::kNone, 9, false,
       false},
      {"date too large, negative exponent", Entry("X.ZIP", "9", "1E-99999"), EntryStatus::kNone, 9,
       false, false},
  };
  // First characters of DOS file names beyond the letters and digits are entries; the other
  // punctuation below "0" may start the entry section but is never counted.
  struct FirstCharacters {
    std::string_view characters;
    bool counted, starts;
  };
  for (const FirstCharacters& f :
       {FirstCharacters{"!#$&'()-z{}~", true, true}, FirstCharacters{"\"*+,./", false, true}}) {
    for (const char ch : f.characters) {
      // These cases share one label, so the trace below prints the line as well to tell them
      // apart.
      cases.push_back({"first character", Entry(std::string(1, ch) + "NAME.ZIP", "1", kDate),
                       EntryStatus::kOnline, 1, f.counted, f.starts});
    }
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.label << ": " << c.line);
    EXPECT_STREQ(StatusName(c.status), StatusName(EntryStatusOf(c.line)));
    // EntrySizeOf gives 0 for a size that a signed 64-bit byte count cannot hold, even where a
    // double can: 1E300 becomes 0, but 9.2E18 is still below 2^63 and stays.
    EXPECT_DOUBLE_EQ(c.size, EntrySizeOf(c.line));
    EXPECT_EQ(c.counted, IsCountedEntry(c.line));
    EXPECT_EQ(c.starts, StartsEntrySection(c.line));
  }
}

// Leading blanks are skipped, then a sign, digits, a point and an exponent are taken as far as
// they form a number, and the rest is ignored. A blank after the sign ends the reading, so "- 5"
// is 0. An exponent without digits is dropped, so "4E+" is 4. A value beyond the range of a double
// gives 0 rather than infinity, but 1E308 is kept: the limit of a byte count belongs to
// EntrySizeOf, not to this function.
TEST(DirLineTest, NumericValueReadsOnlyTheLeadingNumber) {
  struct Case {
    const char* field;
    double value;
  };
  const Case kCases[] = {
      {"12-31-91", 12},
      {" 1-05-92", 1},
      {"00-00-00", 0},
      {"DELETED ", 0},
      {"OFF-LINE", 0},
      {"", 0},
      {"   ", 0},
      {"-5", -5},
      {"+7x", 7},
      {"- 5", 0},
      {".5", 0.5},
      {"3.", 3},
      {".", 0},
      {"1E3", 1000},
      {"2e-1", 0.2},
      {"4E", 4},
      {"4E+", 4},
      {"1.5E+2Z", 150},
      {"  0012", 12},
      {"12 34", 12},
      {"1e-999", 0},
      {"999999999999999", 999999999999999.0},
      {"12345678901234567", 12345678901234567.0},
      {"0000000000000000001", 1},
      {"1E308", 1e308},
      {"9E9999", 0},
      {"-9E9999", 0},
      {"1.5E99999 and more", 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "field \"" << c.field << "\"");
    EXPECT_DOUBLE_EQ(c.value, NumericValue(c.field));
  }
}

// The marker is % followed by the path, compared whole and by case, so a trailing blank or
// lower-case letters make it another line. With an empty path the marker is still "%", which is
// why an empty line does not match it.
TEST(DirLineTest, MarkerLineIsTheWholeFirstLine) {
  const std::string path = "C:\\BBS\\VORLA\\DIR1.VRL";
  EXPECT_EQ("%C:\\BBS\\VORLA\\DIR1.VRL", MarkerLine(path));
  EXPECT_TRUE(IsMarkerLine(MarkerLine(path), path));
  EXPECT_FALSE(IsMarkerLine(MarkerLine(path) + " ", path));
  EXPECT_FALSE(IsMarkerLine("%C:\\OLD\\VORLA\\DIR1.VRL", path));
  EXPECT_FALSE(IsMarkerLine("%c:\\bbs\\vorla\\dir1.vrl", path));
  EXPECT_FALSE(IsMarkerLine(path, path));
  EXPECT_FALSE(IsMarkerLine("", ""));
  EXPECT_TRUE(IsMarkerLine("%", ""));
}

// The slot numbers are written out here instead of using the kSlot constants, so a change in the
// layout fails this test. Deleted comes before off-line, unlike the argument order of Counters,
// which takes off-line first.
TEST(DirLineTest, SlotsFollowTheCounterLayout) {
  EXPECT_EQ(1, SlotOf(EntryStatus::kOnline));
  EXPECT_EQ(2, SlotOf(EntryStatus::kDeleted));
  EXPECT_EQ(3, SlotOf(EntryStatus::kOffLine));
  EXPECT_EQ(0, SlotOf(EntryStatus::kNone));
}

TEST(DirLineTest, EntrySizeIsTheNumberOfItsSevenColumnsInEveryForm) {
  // Every size field of seven characters over blanks, digits, a point, a sign and an
  // exponent letter: the size is what the general reading of the field gives (0 for a
  // number no byte total could hold).
  constexpr std::string_view kAlphabet = " 059.-E";
  // One line is built and only its seven size characters, offsets 14 to 20, are overwritten in
  // each round.
  std::string line = "NAME.ZIP      " + std::string(7, ' ') + "  12-31-91  Text";
  size_t mismatches = 0;
  for (size_t code = 0; code < 823543; ++code) {  // 7^7
    // The code is read as a seven-digit number in base 7, lowest digit first, each digit choosing
    // a character. Code 8, for example, is 1 and 1, which gives "00" followed by five blanks.
    size_t rest = code;
    for (size_t i = 0; i < 7; ++i, rest /= kAlphabet.size()) {
      line[14 + i] = kAlphabet[rest % kAlphabet.size()];
    }
    double general = NumericValue(std::string_view(line).substr(14, 7));
    // The limit is 2^63, one more than the largest signed 64-bit value. "9E99" reads as a valid
    // double but is beyond it, so 0 is expected. Testing the absolute value covers large negative
    // sizes too.
    if (!(std::fabs(general) < 9223372036854775808.0)) general = 0;  // no byte total holds it
    // The comparison is exact, without the tolerance of EXPECT_DOUBLE_EQ. Every mismatch is
    // counted but only the first five are reported, so that a broken reading does not print
    // hundreds of thousands of failures.
    if (EntrySizeOf(line) != general && ++mismatches <= 5) {
      ADD_FAILURE() << "size field \"" << line.substr(14, 7) << "\": " << EntrySizeOf(line)
                    << " against " << general;
    }
  }
  EXPECT_EQ(0u, mismatches);
}
