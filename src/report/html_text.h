// The board's text on a web page: code page 437 turned into UTF-8 as the callers' screens
// show it, HTML-escaped, with the host's "@X" colour codes as spans of the PC palette.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The colour the host starts every text in: grey (7) on black (0).
inline constexpr uint8_t kHostDefaultColour = 0x07;

// The host's colour code at the start of `text`: "@X" and two hexadecimal digits (either
// case), background first. The attribute is background * 16 + foreground; -1 when `text`
// does not start with a code.
int HostColourCode(std::string_view text);

// Appends `text` as escaped UTF-8 for an HTML text or attribute value, colour codes left out.
void AppendHtmlText(std::string_view text, std::string* out);
std::string HtmlText(std::string_view text);

// Turns lines of host text into HTML: each run of characters in one colour other than the
// default becomes <span class="fX bY">, X the foreground and Y the background digit
// (hexadecimal foreground, background 0-7: a background above 7 shows with its low three
// bits, as on the PC text screen). The colour carries on from one line to the next; every
// line is closed in itself, so a page may end after any line.
class HtmlColourText {
 public:
  explicit HtmlColourText(uint8_t colour = kHostDefaultColour) : colour_(colour) {}
  // Appends the line and a line feed.
  void AppendLine(std::string_view line, std::string* out);
  // The most bytes WriteLine writes for a line of `size` bytes: a glyph or escape takes
  // up to 8 per byte, a colour code's 4 bytes up to 27 (a span closed and one opened); a
  // colour carried over from the line before opens a span (20) that the line closes (7),
  // then the line feed, and a copy of sixteen may reach 16 bytes past the last glyph.
  static constexpr size_t MaxLineBytes(size_t size) { return 8 * size + 64; }
  // Writes the line and a line feed at `out`, which has room for MaxLineBytes; returns the
  // end of what it wrote (the bytes after it may have been written over too).
  char* WriteLine(std::string_view line, char* out);
  uint8_t colour() const { return colour_; }

 private:
  uint8_t colour_;
};

// The style sheet's colour rules for the classes above: .f0-.fF and .b0-.b7.
std::string PaletteRules();
