/*
 * Walks host text byte by byte: a colour code is skipped, and any other byte is appended as an
 * entity or a glyph. The plain and the coloured conversion share both steps, so they differ only
 * in spans and line feeds. Between lines only the current colour is kept; whether a span is open
 * is known within one line alone.
 */
#include "dirfile/html_text.h"

#include "dos/cp437.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

void AppendGlyph(char c, std::string* out) {
  switch (c) {
    case '&':
      out->append("&amp;");
      return;
    case '<':
      out->append("&lt;");
      return;
    case '>':
      out->append("&gt;");
      return;
    case '"':
      out->append("&quot;");
      return;
    case '\'':
      out->append("&#39;");
      return;
    default:
      // A plain char may be signed; the cast gives bytes from 0x80 up their values 128-255 instead
      // of negative ones.
      out->append(Cp437Glyph(static_cast<uint8_t>(c)));
  }
}

// What the screen shows of an attribute: a background above 7 shows its low three bits.
uint8_t Shown(uint8_t colour) { return static_cast<uint8_t>(colour & 0x7F); }

}  // namespace

int HostColourCode(std::string_view text) {
  // The length is tested before four characters are indexed: "@X1F" gives 1 * 16 + 15 = 31, while
  // "@X1" gives -1 and is shown as text.
  if (text.size() < 4 || text[0] != '@' || text[1] != 'X') return -1;
  const int background = HexValue(text[2]);
  const int foreground = HexValue(text[3]);
  if (background < 0 || foreground < 0) return -1;
  return background * 16 + foreground;
}

void AppendHtmlText(std::string_view text, std::string* out) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (HostColourCode(text.substr(i)) >= 0) {
      i += 3;
      continue;
    }
    AppendGlyph(text[i], out);
  }
}

std::string HtmlText(std::string_view text) {
  std::string out;
  AppendHtmlText(text, &out);
  return out;
}

void HtmlColourText::AppendLine(std::string_view line, std::string* out) {
  bool open = false;
  uint8_t open_colour = Shown(kHostDefaultColour);
  for (size_t i = 0; i < line.size(); ++i) {
    if (const int code = HostColourCode(line.substr(i)); code >= 0) {
      // Only noted here: the span changes once a character follows, so codes in a row or at the
      // line's end leave no empty span.
      colour_ = static_cast<uint8_t>(code);
      i += 3;
      continue;
    }
    // 0x9E shows as 0x1E, classes "fE b1"; 0x87 shows as 0x07, the default, and gets no span.
    const uint8_t shown = Shown(colour_);
    if (shown != open_colour) {
      if (open) out->append("</span>");
      open = shown != Shown(kHostDefaultColour);
      if (open) {
        out->append("<span class=\"f");
        out->push_back(kHexDigits[shown & 0x0F]);
        out->append(" b");
        out->push_back(kHexDigits[shown >> 4]);
        out->append("\">");
      }
      open_colour = shown;
    }
    AppendGlyph(line[i], out);
  }
  if (open) out->append("</span>");
  out->push_back('\n');
}

std::string PaletteRules() {
  // The sixteen colours of the PC text screen.
  static constexpr const char* kPalette[16] = {
      "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
      "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};
  std::string rules;
  for (int c = 0; c < 16; ++c) {
    rules += std::string(".f") + kHexDigits[c] + " { color: " + kPalette[c] + "; }\n";
  }
  // Eight are enough, because Shown clears the top bit of the background.
  for (int c = 0; c < 8; ++c) {
    rules += std::string(".b") + kHexDigits[c] + " { background-color: " + kPalette[c] + "; }\n";
  }
  return rules;
}
