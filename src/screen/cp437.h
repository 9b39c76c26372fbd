// Code page 437, the PC's character set, as the terminal shows it: each byte's glyph in UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The Unicode character code page 437 shows for a byte (NUL shows as a blank), as UTF-8.
std::string_view Cp437Glyph(uint8_t ch);
std::string Cp437ToUtf8(std::string_view text);
// The text with its control codes (bytes below 32 and 127) shown as the PC shows them, as
// UTF-8, and every other byte as it stands: board texts printed on the operator's terminal
// then cannot move the cursor, clear the screen or forge a line.
std::string WithVisibleControls(std::string_view text);
