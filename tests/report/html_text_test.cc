/*
 * Checks how board text becomes HTML: HtmlText for escaping and glyphs, HtmlColourText for colour
 * codes as spans, and PaletteRules for the style rules those spans name. An HtmlColourText keeps
 * its colour from one line to the next, so a test that expects a line on its own uses a new
 * object. Two tests build their expected lines from HtmlText's result for single characters.
 */
#include "report/html_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace {

TEST(HtmlTextTest, EscapesMarkupAndTurnsCodePage437IntoUtf8) {
  struct Case {
    const char* label;
    std::string text, html;
  };
  // A colour code is @, a capital X and two hex digits of either case; @x07, @Xz1 and the cut-off
  // @X0 stay text. The control code case gives its length, as its NUL would otherwise end the
  // string.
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

TEST(HtmlTextTest, ColourCodesBecomeSpansThatCarryOnOverLines) {
  HtmlColourText colours;
  std::string html;
  colours.AppendLine("plain @X1FWhite on blue@X1EYellow", &html);
  colours.AppendLine("still yellow @X07grey@X4F", &html);
  colours.AppendLine("@XC2<&>", &html);  // background 12 shows as red, 4
  colours.AppendLine("@X1F@X07@X0A", &html);
  colours.AppendLine("", &html);
  // Colour 07 gets no span. Code 1E carries into the second line, while 4F, with no text after it,
  // opens nothing and gives way to C2 on the third.
  EXPECT_EQ(
      "plain <span class=\"fF b1\">White on blue</span><span class=\"fE b1\">Yellow</span>\n"
      "<span class=\"fE b1\">still yellow </span>grey\n"
      "<span class=\"f2 b4\">&lt;&amp;&gt;</span>\n"
      "\n"
      "\n",
      html);
  // Codes on a line without text still count: 0A ends the fourth line, and the empty fifth leaves
  // it.
  EXPECT_EQ(0x0A, colours.colour());
}

TEST(HtmlTextTest, EveryByteAtEveryPlaceOfALongLineComesOutAsOnItsOwn) {
  // Long runs of plain bytes take a faster way than the others; each byte, at each place
  // of a line and after a colour code or not, must come out the same either way.
  for (int byte = 0; byte < 256; ++byte) {
    if (byte == '@') continue;
    const std::string glyph = HtmlText(std::string(1, static_cast<char>(byte)));
    for (const size_t size : {size_t{5}, size_t{16}, size_t{17}, size_t{40}}) {
      for (size_t at = 0; at < size; ++at) {
        SCOPED_TRACE(testing::Message() << "byte " << byte << " at " << at << " of " << size);
        std::string line(size, 'a');
        line[at] = static_cast<char>(byte);
        const std::string html = std::string(at, 'a') + glyph + std::string(size - 1 - at, 'a');
        std::string out;
        HtmlColourText().AppendLine(line, &out);
        EXPECT_EQ(html + "\n", out);
        out.clear();
        HtmlColourText().AppendLine("@X1F" + line, &out);
        EXPECT_EQ("<span class=\"fF b1\">" + html + "</span>\n", out);
      }
    }
  }
}

TEST(HtmlTextTest, MixedLinesMatchACharacterByCharacterModelWithinTheirRoom) {
  // The model: each character on its own, a span closed and opened where the colour shown
  // changes. Lines drawn from plain bytes, markup, code page bytes and colour codes, written
  // into exactly the room MaxLineBytes promises (the sanitizers see any byte past it).
  const auto model = [](std::string_view line, uint8_t* colour) {
    std::string html;
    // Starts at 07 on each line although *colour carries on: a span is closed at the line's end
    // and opened again on the next.
    uint8_t open = 0x07;
    for (size_t i = 0; i < line.size(); ++i) {
      if (const int code = HostColourCode(line.substr(i)); code >= 0) {
        *colour = static_cast<uint8_t>(code);
        // With the loop's own step this passes the code's four characters. No span changes until a
        // character is shown.
        i += 3;
        continue;
      }
      // Drops the top bit: C2 becomes 42, which gives f2 b4.
      const uint8_t shown = *colour & 0x7F;
      if (shown != open) {
        if (open != 0x07) html += "</span>";
        if (shown != 0x07) {
          html += "<span class=\"f";
          html += "0123456789ABCDEF"[shown & 0x0F];
          html += " b";
          html += "0123456789ABCDEF"[shown >> 4];
          html += "\">";
        }
        open = shown;
      }
      html += HtmlText(line.substr(i, 1));
    }
    if (open != 0x07) html += "</span>";
    return html + "\n";
  };
  // Neighbouring pieces can join into a code: @X, a and a read as @Xaa, while @X before Zz stays
  // text.
  const std::string pieces[] = {"a",
                                "Zz 09",
                                "&",
                                "<>",
                                "\"'",
                                "@",
                                "@X",
                                "@X1F",
                                "@x4e",
                                "@X07",
                                "@XC2",
                                "\xB3",
                                "\xC4\xCD",
                                std::string(1, '\0'),
                                "\x7F",
                                "\x1A",
                                "                "};
  // The fixed seed draws the same lines in every run.
  std::mt19937 rng(29);
  HtmlColourText colours;
  uint8_t model_colour = kHostDefaultColour;
  for (int round = 0; round < 3000; ++round) {
    std::string line;
    const int count = static_cast<int>(rng() % 24);
    for (int k = 0; k < count; ++k) line += pieces[rng() % std::size(pieces)];
    SCOPED_TRACE(line);
    const size_t room = HtmlColourText::MaxLineBytes(line.size());
    const std::unique_ptr<char[]> out = std::make_unique<char[]>(room);
    const char* end = colours.WriteLine(line, out.get());
    // ASSERT rather than EXPECT: with an end past the room, the string built next would read
    // outside the buffer.
    ASSERT_LE(end - out.get(), static_cast<std::ptrdiff_t>(room));
    EXPECT_EQ(model(line, &model_colour),
              std::string(out.get(), static_cast<size_t>(end - out.get())));
    // Compares all eight bits, so it also covers the top bit and codes at a line's end, which the
    // HTML does not show.
    EXPECT_EQ(model_colour, colours.colour());
  }
}

TEST(HtmlTextTest, ThePaletteHasEveryColourOfTheTextScreen) {
  const std::string rules = PaletteRules();
  EXPECT_NE(std::string::npos, rules.find(".fF { color: #ffffff; }"));
  EXPECT_NE(std::string::npos, rules.find(".f6 { color: #aa5500; }"));
  EXPECT_NE(std::string::npos, rules.find(".b1 { background-color: #0000aa; }"));
  // Backgrounds stop at b7, since the top bit is dropped; foregrounds run to fF.
  EXPECT_EQ(std::string::npos, rules.find(".b8"));
}

}  // namespace
