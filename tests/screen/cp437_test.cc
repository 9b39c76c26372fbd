/*
 * Checks the mapping from PC character codes to UTF-8 glyphs: chosen codes against a table, then
 * codes 1 to 255 for duplicates, then a whole string.
 */
#include "screen/cp437.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(Cp437GlyphTest, ShowsThePcCharacters) {
  struct Case {
    int code;
    const char* glyph;
  };
  const Case kCases[] = {{0, " "},        {1, "\u263A"},   {27, "\u2190"},  {32, " "},
                         {'A', "A"},      {127, "\u2302"}, {128, "\u00C7"}, {176, "\u2591"},
                         {179, "\u2502"}, {201, "\u2554"}, {214, "\u2553"}, {225, "\u00DF"},
                         {254, "\u25A0"}, {255, "\u00A0"}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code);
    EXPECT_EQ(c.glyph, Cp437Glyph(static_cast<uint8_t>(c.code)));
  }
  // Apart from NUL, which shows as a blank, every code has a glyph of its own.
  std::vector<std::string> seen;
  for (int code = 1; code < 256; ++code) seen.emplace_back(Cp437Glyph(static_cast<uint8_t>(code)));
  // Sorting puts equal glyphs side by side, so one adjacent search finds a repeat.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen.end(), std::adjacent_find(seen.begin(), seen.end()));
  // Byte 0x1B is code 27 and comes out as an arrow, not as a raw escape.
  EXPECT_EQ("\u2554\u2550 \u2190x", Cp437ToUtf8("\xC9\xCD \x1bx"));
}

}  // namespace
