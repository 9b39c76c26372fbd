/*
 * Checks how DIR file text becomes HTML: code page 437 bytes turn into UTF-8, markup characters
 * into entities, and @X colour codes into nothing or into spans. HtmlText works on one text alone,
 * while an HtmlColourText object keeps its colour from one AppendLine call to the next, so the
 * order of those calls matters.
 */
#include "dirfile/html_text.h"

#include <gtest/gtest.h>

namespace {

TEST(HtmlTextTest, EscapesMarkupAndTurnsCodePage437IntoUtf8) {
  struct Case {
    const char* label;
    // Held as std::string because one case contains a NUL byte, which would end a C string early.
    std::string text, html;
  };
  const Case kCases[] = {
      {"markup", "<script>alert(\"x\")</script> & 'y'",
       "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; &#39;y&#39;"},
      {"box and blocks", "\xC9\xCD\xBB\xBA\xB0\xDB\xFE", "╔═╗║░█■"},
      {"accents", "Caf\x82 \x84 \x9A", "Café ä Ü"},
      {"control codes as glyphs, NUL a blank", std::string("\x01\x0C\x1A\x00x", 5), "☺♀→ x"},
      {"colour codes left out", "@X1FBlue@x07 @Xz1 @X0", "Blue@x07 @Xz1 @X0"},
      {"lower-case digits", "@X1fa", "a"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.html, HtmlText(c.text));
  }
}

// The first digit of a code is the background and the second the foreground, so @X1F gives "fF
// b1". Spans close at the end of a line and open again on the next, and only around text: the @X4F
// that ends the second line leaves no span. Colour 07 is written without one.
TEST(HtmlTextTest, ColourCodesBecomeSpansThatCarryOnOverLines) {
  HtmlColourText colours;
  std::string html;
  colours.AppendLine("plain @X1FWhite on blue@X1EYellow", &html);
  colours.AppendLine("still yellow @X07grey@X4F", &html);
  colours.AppendLine("@XC2<&>", &html);  // background 12 shows as red, 4
  colours.AppendLine("@X1F@X07@X0A", &html);
  colours.AppendLine("", &html);
  EXPECT_EQ(
      "plain <span class=\"fF b1\">White on blue</span><span class=\"fE b1\">Yellow</span>\n"
      "<span class=\"fE b1\">still yellow </span>grey\n"
      "<span class=\"f2 b4\">&lt;&amp;&gt;</span>\n"
      "\n"
      "\n",
      html);
  EXPECT_EQ(0x0A, colours.colour());
}

TEST(HtmlTextTest, EveryByteAtEveryPlaceOfALongLineComesOutAsOnItsOwn) {
  // Long runs of plain bytes take a faster way than the others; each byte, at each place
  // of a line and after a colour code or not, must come out the same either way.
  for (int byte = 0; byte < 256; ++byte) {
    // This byte starts a colour code, so it is not one of the plain bytes compared here.
    if (byte == '@') continue;
    const std::string glyph = HtmlText(std::string(1, static_cast<char>(byte)));
    for (const size_t size : {size_t{5}, size_t{16}, size_t{17}, size_t{40}}) {
      for (size_t at = 0; at < size; ++at) {
        SCOPED_TRACE(testing::Message() << "byte " << byte << " at " << at << " of " << size);
        std::string line(size, 'a');
        line[at] = static_cast<char>(byte);
        const std::string html = std::string(at, 'a') + glyph + std::string(size - 1 - at, 'a');
        std::string out;
        // A new object for each line, so that no colour carries over from the line before.
        HtmlColourText().AppendLine(line, &out);
        EXPECT_EQ(html + "\n", out);
        out.clear();
        HtmlColourText().AppendLine("@X1F" + line, &out);
        EXPECT_EQ("<span class=\"fF b1\">" + html + "</span>\n", out);
      }
    }
  }
}

TEST(HtmlTextTest, ThePaletteHasEveryColourOfTheTextScreen) {
  const std::string rules = PaletteRules();
  EXPECT_NE(std::string::npos, rules.find(".fF { color: #ffffff; }"));
  EXPECT_NE(std::string::npos, rules.find(".f6 { color: #aa5500; }"));
  EXPECT_NE(std::string::npos, rules.find(".b1 { background-color: #0000aa; }"));
  // Backgrounds stop at 7, which is why the span test expects background 12 as b4.
  EXPECT_EQ(std::string::npos, rules.find(".b8"));
}

}  // namespace
