// The double-line box glyphs of the header boxes, as code page 437 bytes, and the rows both
// header boxes share.
#pragma once

#include <string>
#include <string_view>

namespace box {

inline constexpr std::string_view kTopLeft = "\xC9";      // ╔
inline constexpr std::string_view kTopRight = "\xBB";     // ╗
inline constexpr std::string_view kBar = "\xBA";          // ║
inline constexpr std::string_view kDouble = "\xCD";       // ═
inline constexpr std::string_view kRuleLeft = "\xC7";     // ╟
inline constexpr std::string_view kRuleRight = "\xB6";    // ╢
inline constexpr std::string_view kSingle = "\xC4";       // ─
inline constexpr std::string_view kSplitLeft = "\xCC";    // ╠
inline constexpr std::string_view kSplitRight = "\xB9";   // ╣
inline constexpr std::string_view kTeeDown = "\xCB";      // ╦
inline constexpr std::string_view kBottomLeft = "\xC8";   // ╚
inline constexpr std::string_view kBottomRight = "\xBC";  // ╝
inline constexpr std::string_view kTeeUp = "\xCA";        // ╩

// `count` copies of a one-byte glyph; none for a count below 1.
inline std::string Repeat(std::string_view glyph, int count) {
  return count > 0 ? std::string(static_cast<size_t>(count), glyph[0]) : std::string();
}

inline std::string TopRow() {
  return std::string(kTopLeft) + Repeat(kDouble, 77) + std::string(kTopRight);
}
inline std::string RuleRow() {
  return std::string(kRuleLeft) + Repeat(kSingle, 77) + std::string(kRuleRight);
}
// The rule over the column titles and the one under them, with their junctions in columns
// 13, 22 and 32 over the blank columns of the entry lines.
inline std::string SplitRow() {
  return std::string(kSplitLeft) + Repeat(kDouble, 11) + std::string(kTeeDown) +
         Repeat(kDouble, 8) + std::string(kTeeDown) + Repeat(kDouble, 9) + std::string(kTeeDown) +
         Repeat(kDouble, 46) + std::string(kSplitRight);
}
inline std::string BottomRow() {
  return std::string(kBottomLeft) + Repeat(kDouble, 11) + std::string(kTeeUp) + Repeat(kDouble, 8) +
         std::string(kTeeUp) + Repeat(kDouble, 9) + std::string(kTeeUp) + Repeat(kDouble, 46) +
         std::string(kBottomRight);
}

}  // namespace box
