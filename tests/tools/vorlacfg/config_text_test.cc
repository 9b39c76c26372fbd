/*
 * Converts configuration records to text and back and compares bytes, offsets and messages. The
 * round trip starts from records and must return each byte, even those with no sensible meaning;
 * the other tests look at the text shown, at where parsed values land in the record, or at the
 * line and fault a refusal names. Two helpers bridge the sides: one copies a record into a string,
 * the other parses text and reports a failure without ending the test.
 */
#include "vorlacfg/config_text.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The explicit length keeps NUL bytes, at which a plain C string conversion would stop.
std::string Bytes(const ConfigRecord& record) {
  return std::string(reinterpret_cast<const char*>(record.bytes.data()), record.bytes.size());
}

ConfigRecord Parsed(std::string_view text) {
  ConfigTextError error;
  auto record = ParseConfigText(text, &error);
  EXPECT_TRUE(record.has_value()) << "line " << error.line << ": " << error.message;
  // After a failed parse the caller goes on with an all-zero record.
  return record.value_or(ConfigRecord{});
}

}  // namespace

TEST(ConfigTextTest, ShowThenMakeGivesBackEveryByte) {
  struct Case {
    std::string label;
    ConfigRecord record;
  };
  std::vector<Case> cases;
  cases.push_back({"defaults", DefaultConfigRecord()});
  cases.push_back({"all zero bytes", ConfigRecord{}});
  cases.push_back({"example", Parsed(ExampleConfigText())});

  ConfigRecord odd = DefaultConfigRecord();
  // Overwrites raw bytes without padding or a bounds check, so offset plus length must stay inside
  // the record.
  auto put = [&odd](size_t offset, std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) odd.bytes[offset + i] = static_cast<uint8_t>(text[i]);
  };
  put(0, "  #1 \"Quoted\" \\ BBS \xCD\xBA");  // leading blanks, '#', quotes, CP437
  put(66, std::string("LOG\0\0  ", 7));       // NULs and blanks after the text
  put(106, "C:\\BBS\\HOST\\FOLDER\\NAMED\\TO\\THE\\VERY\\EN");  // all 40 bytes
  put(146, "\r\n\t");                                           // line ends inside a field
  put(40, "RESVD!");
  put(46, std::string("\0\x01\xFF", 3));
  put(300, "kept by the host");
  put(386, "yN\0 Z8Y");  // switches other than Y and N
  odd.bytes[394] = ' ';  // no ALLFILES day
  // Decimal colours above 15 are refused by the parser, so these words have to survive in another
  // spelling, such as 0xFFFF.
  odd.SetWord(ConfigRecord::ColourOffset(1), 16);
  odd.SetWord(ConfigRecord::ColourOffset(1) + 2, 0xFFFF);
  odd.SetWord(ConfigRecord::ColourOffset(19), 31);
  cases.push_back({"odd bytes everywhere", odd});

  // mt19937 gives the same sequence for the same seed on every platform, so a failing record can
  // be reproduced by its number.
  std::mt19937 random(7);
  for (int n = 0; n < 20; ++n) {
    ConfigRecord r;
    for (auto& b : r.bytes) b = static_cast<uint8_t>(random());
    cases.push_back({"random " + std::to_string(n), r});
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string text = FormatConfigText(c.record);
    ConfigTextError error;
    auto back = ParseConfigText(text, &error);
    ASSERT_TRUE(back.has_value()) << "line " << error.line << ": " << error.message << "\n" << text;
    EXPECT_EQ(Bytes(c.record), Bytes(*back)) << text;
    // The text must be stable too: formatting the parsed record gives the same text, not just an
    // equivalent one.
    EXPECT_EQ(text, FormatConfigText(*back));
  }
}

TEST(ConfigTextTest, ShowsTheColourCodesVorlaWrites) {
  ConfigRecord record = DefaultConfigRecord();
  record.SetWord(ConfigRecord::ColourOffset(1), 15);
  record.SetWord(ConfigRecord::ColourOffset(1) + 2, 1);
  record.SetWord(ConfigRecord::ColourOffset(13), 31);
  record.SetWord(ConfigRecord::ColourOffset(13) + 2, 16);
  const std::string text = FormatConfigText(record);
  Settings settings;
  BuildSettings(record, 1, &settings);
  for (int slot : {1, 13}) {
    SCOPED_TRACE(slot);
    // The trailing blank keeps colour.1 from matching colour.13.
    const std::string key = "colour." + std::to_string(slot) + " ";
    const size_t line_start = text.find(key);
    ASSERT_NE(line_start, std::string::npos);
    const std::string line = text.substr(line_start, text.find('\n', line_start) - line_start);
    EXPECT_NE(line.find("# " + settings.ColourCode(slot)), std::string::npos) << line;
  }
  // Background comes first, then foreground, both in hexadecimal: 15 on 1 gives 1F, and 31 on 16
  // gives 10 followed by 1F.
  EXPECT_EQ("@X1F", settings.ColourCode(1));
  EXPECT_EQ("@X101F", settings.ColourCode(13));
}

TEST(ConfigTextTest, ValuesLandInTheirFields) {
  struct Case {
    const char* line;
    size_t offset;
    std::string bytes;
  };
  // A # opens a comment after a blank but stays part of C#Shack. Days are stored as digits, with
  // Sunday as 1; colours are pairs of little-endian words, foreground first, so white on blue is
  // 0F 00 01 00.
  const Case kCases[] = {
      {"bbs_name = Harbour Lights # a comment", 0, "Harbour Lights" + std::string(26, ' ')},
      {"BBS_Name=C#Shack", 0, "C#Shack "},
      {"bbs_name = \"  padded \\\"x\\\" \\x00\"", 0, std::string("  padded \"x\" \0 ", 15)},
      {"host_folder = C:\\BBS\\", 106, "C:\\BBS\\ "},
      {"run_log =", 66, std::string(40, ' ')},
      {"bulletin = Y", 386, "Y"},
      {"clean_up = 0x79", 393, "y"},
      {"allfiles_day = sunday", 394, "1"},
      {"allfiles_day = Sat", 394, "7"},
      {"allfiles_day = 8", 394, "8"},
      {"allfiles_day = 0x20", 394, " "},
      {"colour.1 = white on blue", 395, std::string("\x0F\0\x01\0", 4)},
      {"color.2 = Light-Grey on 12", 399, std::string("\x07\0\x0C\0", 4)},
      {"colour.19 = 0x1F on 0xFFFF", 451, std::string("\x1F\0\xFF\xFF", 4)},
      {"reserved.40 = 41 42 43", 40, "ABC   "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    const ConfigRecord record = Parsed(c.line);
    // Only as many bytes as the case gives are compared; the rows that pad to the full 40 check
    // the rest of the field too.
    EXPECT_EQ(c.bytes, Bytes(record).substr(c.offset, c.bytes.size()));
  }
}

TEST(ConfigTextTest, BadInputNamesTheLineAndTheFault) {
  struct Case {
    std::string text;
    int line;
    const char* message_part;
  };
  const Case kCases[] = {
      {"# comment\n\nbbs_nam = X\n", 3, "unknown key \"bbs_nam\""},
      {"colour.9 = white on blue\n", 1, "unknown key"},
      {"bbs_name = " + std::string(41, 'x') + "\n", 1, "41 bytes long; the field holds 40"},
      {"reserved.40 = 41424344454647\n", 1, "7 bytes long; the field holds 6"},
      {"bulletin = Y\ncolour.3 = 16 on blue\n", 2, "colour 16 is outside 0-15"},
      {"colour.3 = white on -1\n", 1, "outside 0-15"},
      {"colour.3 = white on purple\n", 1, "unknown colour"},
      {"colour.3 = white\n", 1, "FOREGROUND on BACKGROUND"},
      {"title = yes\n", 1, "must be Y or N"},
      {"title = y\n", 1, "must be Y or N"},
      {"allfiles_day = 9\n", 1, "must be 1-7"},
      {"run_log = A\r\nhost_folder = B\r\nrun_log = C\r\n", 3,
       "duplicate key \"run_log\" (first given on line 1)"},
      {"bbs_name \"x\"\n", 1, "expected \"key = value\""},
      {"bbs_name = \"open\n", 1, "no closing quote"},
      {"bbs_name = \"a\\qb\"\n", 1, "unknown escape"},
      {"bbs_name = \"a\" b\n", 1, "after the closing quote"},
      {"reserved.266 = 4G\n", 1, "hexadecimal digits only"},
      // A value quoted back in a message keeps the message one printable line.
      {"title = \"\\x0A\\xFF\"\n", 1,
       "must be Y or N (or an exact byte as 0xHH), not \"\\x0A\\xFF\""},
      {"colour.3 = white on \x01zz\n", 1, "unknown colour \"\\x01zz\""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    ConfigTextError error;
    EXPECT_FALSE(ParseConfigText(c.text, &error).has_value());
    EXPECT_EQ(c.line, error.line);
    EXPECT_NE(error.message.find(c.message_part), std::string::npos) << error.message;
    // Without the cast, bytes above 127 would be negative where char is signed and fail the test.
    for (char ch : error.message) EXPECT_GE(static_cast<unsigned char>(ch), 32) << error.message;
  }
}

TEST(ConfigTextTest, ExampleIsCommentedAndComplete) {
  const std::string text = ExampleConfigText();
  EXPECT_EQ('#', text[0]);
  const ConfigRecord record = Parsed(text);
  Settings settings;
  BuildSettings(record, 1, &settings);
  EXPECT_EQ("Your BBS Name", settings.bbs_name);
  EXPECT_EQ("C:\\BBS\\", settings.host_folder);
  EXPECT_TRUE(settings.build_listings);  // Sunday is the ALLFILES day
}
