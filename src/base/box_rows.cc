/*
 * Builds one screen row per call as a string, with no shared state and no line end added. The
 * three frame rows differ only in the characters they hand to Row. The text rows put the colour
 * code right before the text and repeat the frame code after it, so the right border returns to
 * the frame's colour.
 */
#include "base/box_rows.h"

#include <algorithm>
#include <cstdio>

#include "base/picture.h"

namespace {

std::string Row(std::string_view frame, char left, char fill, char right) {
  std::string row(frame);
  row.push_back(left);
  row.append(kBoxInterior, fill);
  row.push_back(right);
  return row;
}

}  // namespace

std::string BoxTop(std::string_view frame) {
  return Row(frame, cp437::kTopLeft, cp437::kDouble, cp437::kTopRight);
}

std::string BoxRule(std::string_view frame) {
  return Row(frame, cp437::kRuleLeft, cp437::kSingle, cp437::kRuleRight);
}

std::string BoxBottom(std::string_view frame) {
  return Row(frame, cp437::kBottomLeft, cp437::kDouble, cp437::kBottomRight);
}

// Only the text counts towards the width. An 11-character text gets pads of 32 and 34, which makes
// 77. Beyond 77 characters the left pad would be negative, so it is held at 0 and the row grows
// wider than the box.
std::string CentredBoxRow(std::string_view frame, std::string_view colour, std::string_view text,
                          char pad) {
  const Pads pads = CentrePads(static_cast<int>(text.size()));
  std::string row(frame);
  row.push_back(cp437::kVertical);
  row.append(static_cast<size_t>(std::max(pads.left, 0)), pad);
  row.append(colour);
  row.append(text);
  row.append(frame);
  row.append(static_cast<size_t>(std::max(pads.right, 0)), pad);
  row.push_back(cp437::kVertical);
  return row;
}

std::string UpdatedRow(std::string_view frame, std::string_view colour, const LocalTime& now) {
  char stamp[96];
  std::snprintf(stamp, sizeof stamp, "Last Updated on: %02d-%02d-%04d at %02d:%02d:%02d", now.month,
                now.day, now.year, now.hour, now.minute, now.second);
  std::string row(frame);
  row.push_back(cp437::kVertical);
  // The stamp has 39 characters with a four-digit year, and 18 + 39 + 20 = 77, so new wording
  // needs new pads.
  row.append(18, ' ');
  row.append(colour);
  row.append(stamp);
  row.append(20, ' ');
  row.append(frame);
  row.push_back(cp437::kVertical);
  return row;
}
