#include "report/html_text.h"

#include <array>
#include <cstring>

#include "screen/cp437.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A byte's text on a page: its glyph in UTF-8, or its HTML escape where it has one. Each
// is copied as all eight bytes and counted as `size`, a copy of fixed length with no call.
struct HtmlGlyph {
  char bytes[7];
  uint8_t size;
};
static_assert(sizeof(HtmlGlyph) == 8);

std::array<HtmlGlyph, 256> MakeHtmlGlyphs() {
  std::array<HtmlGlyph, 256> table{};
  for (int c = 0; c < 256; ++c) {
    std::string_view text = Cp437Glyph(static_cast<uint8_t>(c));
    switch (c) {
      case '&':
        text = "&amp;";
        break;
      case '<':
        text = "&lt;";
        break;
      case '>':
        text = "&gt;";
        break;
      case '"':
        text = "&quot;";
        break;
      case '\'':
        text = "&#39;";
        break;
      default:
        break;
    }
    text.copy(table[c].bytes, sizeof table[c].bytes);
    table[c].size = static_cast<uint8_t>(text.size());
  }
  return table;
}

// Made before main from the code page's own table, which is constant.
const std::array<HtmlGlyph, 256> kHtmlGlyphs = MakeHtmlGlyphs();

#if defined(__SSE2__)
// The bytes of `v` that do not stand for themselves on a page (all but printable ASCII
// other than & < > " ' and the colour codes' @), one bit each.
unsigned SpecialBytes(__m128i v) {
  // One more than a byte below the space, or than 0x7F and up (signed), is below 0x21;
  // & and ' differ in their lowest bit, < and > in their second.
  const __m128i controls = _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(1)), _mm_set1_epi8(0x21));
  const __m128i amp_apos = _mm_cmpeq_epi8(_mm_or_si128(v, _mm_set1_epi8(1)), _mm_set1_epi8('\''));
  const __m128i lt_gt = _mm_cmpeq_epi8(_mm_or_si128(v, _mm_set1_epi8(2)), _mm_set1_epi8('>'));
  const __m128i quote_at =
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('@')));
  return static_cast<unsigned>(_mm_movemask_epi8(
      _mm_or_si128(_mm_or_si128(controls, amp_apos), _mm_or_si128(lt_gt, quote_at))));
}

// How many of the first `n` bytes at `text` stand for themselves, copied to `out` sixteen
// at a time (so up to 15 bytes past them are written over too).
size_t PlainBytes(const char* text, size_t n, char* out) {
  size_t done = 0;
  for (; done + 16 <= n; done += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + done));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done), v);
    if (const unsigned mask = SpecialBytes(v); mask != 0)
      return done + static_cast<size_t>(__builtin_ctz(mask));
  }
  if (done == n) return n;
  if (n >= 16) {
    // The last sixteen, which overlap plain bytes already copied as they are.
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + n - 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n - 16), v);
    if (const unsigned mask = SpecialBytes(v) >> (done - (n - 16)); mask != 0)
      return done + static_cast<size_t>(__builtin_ctz(mask));
    return n;
  }
  // A short text, through a block of sixteen filled up with plain bytes.
  alignas(16) char tail[16];
  std::memset(tail, 'a', sizeof tail);
  std::memcpy(tail, text + done, n - done);
  const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(tail));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done), v);
  if (const unsigned mask = SpecialBytes(v); mask != 0)
    return done + static_cast<size_t>(__builtin_ctz(mask));
  return n;
}
#endif

char* Put(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// What the screen shows of an attribute: a background above 7 shows its low three bits.
constexpr uint8_t Shown(uint8_t colour) { return static_cast<uint8_t>(colour & 0x7F); }

}  // namespace

int HostColourCode(std::string_view text) {
  if (text.size() < 4 || text[0] != '@' || text[1] != 'X') return -1;
  const int background = HexValue(text[2]);
  const int foreground = HexValue(text[3]);
  if (background < 0 || foreground < 0) return -1;
  return background * 16 + foreground;
}

void AppendHtmlText(std::string_view text, std::string* out) {
  const std::array<HtmlGlyph, 256>& glyphs = kHtmlGlyphs;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '@' && HostColourCode(text.substr(i)) >= 0) {
      i += 3;
      continue;
    }
    const HtmlGlyph& glyph = glyphs[static_cast<uint8_t>(text[i])];
    out->append(glyph.bytes, glyph.size);
  }
}

std::string HtmlText(std::string_view text) {
  std::string out;
  AppendHtmlText(text, &out);
  return out;
}

void HtmlColourText::AppendLine(std::string_view line, std::string* out) {
  const size_t before = out->size();
  out->resize(before + MaxLineBytes(line.size()));
  char* const start = out->data() + before;
  out->resize(before + static_cast<size_t>(WriteLine(line, start) - start));
}

char* HtmlColourText::WriteLine(std::string_view line, char* out) {
  const std::array<HtmlGlyph, 256>& glyphs = kHtmlGlyphs;
  constexpr uint8_t kDefaultShown = Shown(kHostDefaultColour);
  uint8_t shown = Shown(colour_);
  uint8_t open_colour = kDefaultShown;
  const char* const text = line.data();
  const size_t size = line.size();
  for (size_t i = 0; i < size; ++i) {
#if defined(__SSE2__)
    // Most bytes stand for themselves: while the colour needs no span, they are copied
    // sixteen at a time up to the first that does not.
    if (shown == open_colour) {
      const size_t plain = PlainBytes(text + i, size - i, out);
      out += plain;
      i += plain;
      if (i == size) break;
    }
#endif
    const char c = text[i];
    if (c == '@') {
      if (const int code = HostColourCode(line.substr(i)); code >= 0) {
        colour_ = static_cast<uint8_t>(code);
        shown = Shown(colour_);
        i += 3;
        continue;
      }
    }
    if (shown != open_colour) {
      if (open_colour != kDefaultShown) out = Put(out, "</span>");
      if (shown != kDefaultShown) {
        out = Put(out, "<span class=\"f");
        *out++ = kHexDigits[shown & 0x0F];
        out = Put(out, " b");
        *out++ = kHexDigits[shown >> 4];
        out = Put(out, "\">");
      }
      open_colour = shown;
    }
    const HtmlGlyph& glyph = glyphs[static_cast<uint8_t>(c)];
    std::memcpy(out, glyph.bytes, sizeof glyph);
    out += glyph.size;
  }
  if (open_colour != kDefaultShown) out = Put(out, "</span>");
  *out++ = '\n';
  return out;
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
  for (int c = 0; c < 8; ++c) {
    rules += std::string(".b") + kHexDigits[c] + " { background-color: " + kPalette[c] + "; }\n";
  }
  return rules;
}
