// Code page 437 as the PC screen shows it, as UTF-8 text: the control codes are glyphs too.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The Unicode character code page 437 shows for a byte (NUL shows as a blank), as UTF-8.
std::string_view Cp437Glyph(uint8_t ch);
std::string Cp437ToUtf8(std::string_view text);
