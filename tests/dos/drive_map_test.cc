/*
 * Checks ParseDriveMap, which turns lines of a drive letter, a colon and a host folder into a map
 * that Root looks up by letter in either case. The tests go from accepted text through line ends
 * and the end mark to rejected text, where the parse yields no map and the DriveMapError holds a
 * line number and a message.
 */
#include "dos/drive_map.h"

#include <gtest/gtest.h>

namespace {

TEST(DriveMapTest, ReadsDrivesSkippingBlankAndCommentLines) {
  DriveMapError error;
  std::optional<DriveMap> map = ParseDriveMap(
      "; the BBS drives\r\n"
      "C: /srv/bbs/c\r\n"
      "\r\n"
      "   \r\n"
      "  ; indented comment\n"
      "d:\t/srv/bbs/d/  \n"
      "E:relative/e\n"
      "F: /srv/with blank",
      &error);
  ASSERT_TRUE(map) << error.line << ": " << error.message;
  EXPECT_EQ("/srv/bbs/c", map->Root('C'));
  EXPECT_EQ("/srv/bbs/c", map->Root('c'));
  EXPECT_EQ("/srv/bbs/d", map->Root('D'));
  EXPECT_EQ("relative/e", map->Root('e'));
  // The last line has no line end and still counts, and the blank inside its path is kept.
  EXPECT_EQ("/srv/with blank", map->Root('F'));
  EXPECT_FALSE(map->Root('A'));
  EXPECT_FALSE(map->Root('1'));
  // Empty text gives a map without drives, not an error.
  EXPECT_TRUE(ParseDriveMap("", &error));
}

TEST(DriveMapTest, LinesEndAtLoneCrAndTheTextAtByte26) {
  struct Case {
    const char* label;
    std::string text;
  };
  const Case kCases[] = {
      {"lone CR", "C: /srv/c\rD: /srv/d\r"},
      {"mixed ends", "C: /srv/c\r\n; note\rD: /srv/d\n"},
      {"editor's end mark", std::string("C: /srv/c\r\nD: /srv/d\r\n\x1A")},
      {"bytes after the end mark", std::string("C: /srv/c\nD: /srv/d\n\x1Agarbage\n")},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    DriveMapError error;
    std::optional<DriveMap> map = ParseDriveMap(c.text, &error);
    ASSERT_TRUE(map) << error.line << ": " << error.message;
    EXPECT_EQ("/srv/c", map->Root('C'));
    EXPECT_EQ("/srv/d", map->Root('D'));
  }
  DriveMapError error;
  EXPECT_FALSE(ParseDriveMap("C: /srv/c\r\rbad\r", &error));
  EXPECT_EQ(3, error.line);
}

TEST(DriveMapTest, MalformedLineGivesItsNumberAndWhatIsWrong) {
  struct Case {
    const char* text;
    int line;
    const char* message_part;
  };
  // Skipped blank lines and CR LF pairs each count as one line, and a drive given again in the
  // other case is a duplicate.
  const Case kCases[] = {
      {"C /srv/c", 1, "drive letter and a colon"},
      {"C: /srv/c\n1: /x", 2, "drive letter and a colon"},
      {"\n\nC:   \n", 3, "no host folder given for drive C:"},
      {"C: /a\r\nc: /b\r\n", 2, "drive C: is given twice"},
      {":/x", 1, "drive letter"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    DriveMapError error;
    EXPECT_FALSE(ParseDriveMap(c.text, &error));
    EXPECT_EQ(c.line, error.line);
    EXPECT_NE(std::string::npos, error.message.find(c.message_part)) << error.message;
  }
}

}  // namespace
