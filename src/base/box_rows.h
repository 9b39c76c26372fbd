// The rows the boxed report heads share: the double-line frame, the single-line rule and the
// "Last Updated on" row, drawn with code page 437 box characters and a frame colour code.
#pragma once

#include <string>
#include <string_view>

#include "host/clock.h"

namespace cp437 {
inline constexpr char kTopLeft = '\xC9';      // ╔
inline constexpr char kDouble = '\xCD';       // ═
inline constexpr char kTopRight = '\xBB';     // ╗
inline constexpr char kVertical = '\xBA';     // ║
inline constexpr char kRuleLeft = '\xC7';     // ╟
inline constexpr char kSingle = '\xC4';       // ─
inline constexpr char kRuleRight = '\xB6';    // ╢
inline constexpr char kBottomLeft = '\xC8';   // ╚
inline constexpr char kBottomRight = '\xBC';  // ╝
}  // namespace cp437

inline constexpr int kBoxInterior = 77;  // columns between the two borders

// frame + "╔" + 77 × "═" + "╗", and the like.
std::string BoxTop(std::string_view frame);
std::string BoxRule(std::string_view frame);
std::string BoxBottom(std::string_view frame);

// frame + "║" + left pad + colour + text + frame + right pad + "║": the text centred with
// pads of `pad` characters.
std::string CentredBoxRow(std::string_view frame, std::string_view colour, std::string_view text,
                          char pad);

// frame + "║" + 18 blanks + colour + "Last Updated on: mm-dd-yyyy at hh:mm:ss" + 20 blanks +
// frame + "║".
std::string UpdatedRow(std::string_view frame, std::string_view colour, const LocalTime& now);
